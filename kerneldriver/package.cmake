# Makes the driver package: the driver image and its information file with
# the image's SHA-256, in one folder.
# cmake -DIMAGE=<file> -DFOLDER=<package folder> -DVERSION=<x.y.z> -P package.cmake
get_filename_component(name "${IMAGE}" NAME)
file(MAKE_DIRECTORY "${FOLDER}")
file(COPY_FILE "${IMAGE}" "${FOLDER}/${name}" ONLY_IF_DIFFERENT)
file(SHA256 "${FOLDER}/${name}" hex)
file(WRITE "${FOLDER}/zendrip.inf.tmp"
"; The adapter's USB driver. The driver installer registers this package in
; the user's driver store; the driver framework then binds adapters to it.
[Driver]
Service=zendrip
Image=${name}
Version=${VERSION}

[Files]
${name}=${hex}
")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${FOLDER}/zendrip.inf.tmp" "${FOLDER}/zendrip.inf")
file(REMOVE "${FOLDER}/zendrip.inf.tmp")
