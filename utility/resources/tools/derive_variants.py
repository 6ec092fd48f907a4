#!/usr/bin/python3
"""Derives the "_dis", "_black" and "_black_dis" images of the icon set from
the plain ones made by make_icons.py, checks that the set is complete and
writes the resource file UTLib.qrc.

black: a dark monochrome copy (luminance scaled into the dark half, alpha
kept), so inner details stay readable on light buttons.
dis: a light, washed-out grey copy at reduced opacity.
Run: /usr/bin/python3 derive_variants.py
"""

import os

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "res", "img"))
SRC = os.path.join(HERE, "src")

ALL_FOUR = """3847 add add_edit array_edit atask buffer build businf_view bussts_view channel charge_view chg_bms
chg_gun chip clear computer config connect const cvtlog database delete detect device diagnosis discnnt div_curve
down driver dtc edit elf exec exit expand_axis file_new file_open file_save filter flash flw_view folder forbidden
fresh gather gps grph_view home id_view import inf item_adjust kline logging map_2d map_3d menu noinf obd open_log
osc_view qc ram report sa script sdcard send sort_inc sortid sync_save system_start system_stop tool trst_view up
uplevel using variant_view vector_1d viewlog viewosc wnd_max wnd_min wnd_nml write_to_dev""".split()

PLAIN_DIS = """action_blank actv_view actv_view_white align_bottom align_h_center align_left align_right align_top
align_v_center arrow_right_long auto_color back charge check collapse copy cut database_full dataflow design
dist_hor dist_ver dtc_full expand file_new_user format_dec format_hex freeze group_by_channel group_by_drct group_by_id
height help help2 import_full inav_view internet invsl jump load_frm_dev lookup memcard_read memcard_write meter
new_folder next opt_a opt_b opt_c opt_d paste read redo remove sampling sel shakehand show size sort_dec
start_check start_sub sync terminate to_left to_left_all to_right to_right_all turn_hor turn_left turn_right
turn_ver undo unsel variant wave width wizard working""".split()

BLACK_ONLY = "cancel close msg question warn".split()

PLAIN_ONLY = "fail_red logging_black_forbidden mail_small pass_green standby_gray working_white".split()


def black(img):
    rgba = img.convert("RGBA")
    r, g, b, a = rgba.split()
    lum = Image.merge("RGB", (r, g, b)).convert("L")
    dark = lum.point(lambda v: 20 + v * 110 // 255)
    return Image.merge("RGBA", (dark, dark, dark, a))


def disabled(img):
    rgba = img.convert("RGBA")
    r, g, b, a = rgba.split()
    lum = Image.merge("RGB", (r, g, b)).convert("L")
    light = lum.point(lambda v: 150 + v * 90 // 255)
    faded = a.point(lambda v: v * 55 // 100)
    return Image.merge("RGBA", (light, light, light, faded))


def save(img, name):
    img.save(os.path.join(OUT, name + ".png"), optimize=True)


def main():
    names = ALL_FOUR + PLAIN_DIS + BLACK_ONLY + PLAIN_ONLY
    assert len(ALL_FOUR) == 86 and len(PLAIN_DIS) == 79 and len(set(names)) == 176, "name lists"
    for name in ALL_FOUR + PLAIN_DIS:
        plain = Image.open(os.path.join(OUT, name + ".png"))
        save(disabled(plain), name + "_dis")
        if name in ALL_FOUR:
            save(black(plain), name + "_black")
            save(disabled(black(plain)), name + "_black_dis")
    for name in BLACK_ONLY:
        plain = Image.open(os.path.join(SRC, name + ".png"))
        save(black(plain), name + "_black")
        save(disabled(black(plain)), name + "_black_dis")
    expected = set()
    for n in ALL_FOUR:
        expected |= {n, n + "_dis", n + "_black", n + "_black_dis"}
    for n in PLAIN_DIS:
        expected |= {n, n + "_dis"}
    for n in BLACK_ONLY:
        expected |= {n + "_black", n + "_black_dis"}
    expected |= set(PLAIN_ONLY)
    present = {f[:-4] for f in os.listdir(OUT) if f.endswith(".png")}
    missing, extra = expected - present, present - expected
    assert not missing and not extra, (sorted(missing), sorted(extra))
    write_qrc(sorted(present))
    print(len(present), "files")


def write_qrc(names):
    """The resource set compiled into the utility library."""
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/img">']
    lines += ['    <file>res/img/%s.png</file>' % n for n in names]
    lines += ['</qresource>', '</RCC>', '']
    with open(os.path.join(HERE, "..", "UTLib.qrc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
