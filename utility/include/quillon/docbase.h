#pragma once

// The base of every document stored as one file, and references to documents
// by name and document type, with the table of document types and their
// file suffixes.

#include <quillon/quillon_global.h>

#include <QByteArray>
#include <QString>
#include <QVector>

class QFileInfo;

namespace NS_UTLib {

class TXmlLoader;
class TXmlWriter;

class QUILLON_EXPORT TDOCContent
{
public:
    TDOCContent();
    virtual ~TDOCContent();

    // The whole document serialised.
    virtual QByteArray save() const = 0;
    // Reads the content from bytes made by save(). False when the bytes are
    // not a document (for XML: TXmlLoader::isValid() is false); a document
    // should then leave its content as it was, so that nothing is saved
    // over the user's file in its place.
    virtual bool load(QByteArray const& bytes) = 0;
    virtual void clear() = 0;

    // (A document that overrides save() or load() hides the two below; it
    // brings them back with `using TDOCContent::save;` and `::load;`.)

    // Replaces the file with save() through the safe-save helper
    // (<quillon/safesave.h>). The old file stays intact when the new one
    // cannot be written completely; the file is never written in place, so a
    // folder that forbids new files fails the save. False on any failure,
    // with the reason for the user in `reason` when it is not null.
    bool save(QString const& path) const;
    bool save(QString const& path, QString* reason) const;
    // Reads the file whole and hands it to load(QByteArray const&). False
    // when the file cannot be read or its bytes are not a document.
    bool load(QString const& path);

    // A document magic offered to document formats; none writes it today.
    static const QByteArray sc_baMagicArray;
};

// Any other value behaves as DOC_NONE.
enum EDOCTyping : int {
    DOC_NONE = 0,
    DOC_CAN_DATABASE = 1,
    DOC_J1939_71 = 2,
    DOC_J1939_SPN = 3,
    DOC_PCODE = 4,
    DOC_UDS_PID = 5,
    DOC_UDS_VID = 6,
    DOC_UDS_NEGATIVE_CODE = 7,
};

class TDOCInfListener;

// A reference to one document: its name (the file name without folder and
// last suffix; empty for "default") and type, and the listeners observing it.
class QUILLON_EXPORT TDOCInfval
{
public:
    TDOCInfval();
    TDOCInfval(QString const& name, EDOCTyping type);
    explicit TDOCInfval(QFileInfo const& file);
    explicit TDOCInfval(QString const& path);
    // Copies name, type and view permission; listeners stay with their
    // reference.
    TDOCInfval(TDOCInfval const& other);
    TDOCInfval& operator=(TDOCInfval const& other);
    // Detaches every listener.
    ~TDOCInfval();

    QString getName() const { return m_name; }
    EDOCTyping getType() const { return m_type; }
    bool getViewPermission() const { return m_viewpmt; }
    void setViewPermission(bool permitted) { m_viewpmt = permitted; }

    bool isDefault() const;
    static QString defaultNaming();

    // The element "docinf" inside the writer's current element.
    void save(TXmlWriter& writer) const;
    // Reads "docinf" when present; changes nothing when it is absent.
    void load(TXmlLoader& loader);

    // The listeners' descriptions separated by " /", or "no ref object".
    QString hint() const;
    void insertListener(TDOCInfListener* listener) const;
    void removeListener(TDOCInfListener* listener) const;

    // The type of a file suffix without its dot (any case); DOC_NONE when unknown.
    static EDOCTyping type(QString const& suffix);
    // The suffix with its dot, empty for DOC_NONE and unknown values.
    static QString suffix(EDOCTyping type);
    // "*" and the suffix, for file dialogs.
    static QString suffixAsFilter(EDOCTyping type);
    // The translated description, "---" for DOC_NONE and unknown values.
    static QString desc(EDOCTyping type);

private:
    QString m_name;
    EDOCTyping m_type = DOC_NONE;
    bool m_viewpmt = true;
    mutable QVector<TDOCInfListener*> m_listeners; // not owned; in order of insertion
};

// An observer of a document reference.
class QUILLON_EXPORT TDOCInfListener
{
public:
    TDOCInfListener();
    // Leaves the reference it observes.
    virtual ~TDOCInfListener();

    virtual QString getDesc() const = 0;
    virtual void onAttached(TDOCInfval const* reference) = 0;
    virtual void onDetached() = 0;

    TDOCInfval const* getDOCInfval() const { return m_pDOCInfval; }
    // Leaves the reference observed so far and observes `reference`; null
    // detaches.
    void setDOCInfval(TDOCInfval const* reference);

private:
    TDOCInfListener(TDOCInfListener const&) = delete;
    TDOCInfListener& operator=(TDOCInfListener const&) = delete;

    friend class TDOCInfval;
    TDOCInfval const* m_pDOCInfval = nullptr;
};

} // namespace NS_UTLib
