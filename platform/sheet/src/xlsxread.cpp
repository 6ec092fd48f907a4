// Reading .xlsx: the zip container through QuaZip, its small XML parts
// through QXmlStreamReader and the sheets, which hold nearly all of a
// book's bytes, through our own tokenizer (xmlscan_p.h). Every part is read
// through a device that stops at a fixed number of unpacked bytes.

#include "sheetbook_p.h"
#include "xmlscan_p.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QDir>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>

namespace NS_Sheet {

namespace {

// Hands on at most a budget of the inner device's bytes; past it the read
// fails and `exceeded` is set, so a zip bomb ends as an error.
class TBoundedDevice : public QIODevice
{
public:
    // Opens itself at once, so a reader can use the device as soon as it exists. The inner device
    // is not owned.
    TBoundedDevice(QIODevice* inner, qint64 budget)
        : m_inner(inner)
        , m_budget(budget)
    {
        open(QIODevice::ReadOnly);
    }
    // Marks the device as a stream, so readers neither seek in it nor ask for its size.
    bool isSequential() const override { return true; }
    // Set only when bytes exist past the budget. A part of exactly the budget's size ends
    // normally.
    bool exceeded = false;
    // Counts the bytes handed on so far; closePart adds this to the book's running total.
    qint64 consumed = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // With the budget used up, one more byte is read from the inner device. If it exists, the
        // part is too large and the read fails; if not, the part ended exactly at the budget. With
        // a budget of 100, a 100-byte part reads to its end, while a 101-byte part sets exceeded.
        if (consumed >= m_budget) {
            char probe;
            if (m_inner->read(&probe, 1) > 0) {
                exceeded = true;
                return -1;
            }
            return 0;
        }
        // Never asks for more than what is left of the budget.
        qint64 const n = m_inner->read(data, qMin(maxSize, m_budget - consumed));
        if (n > 0)
            consumed += n;
        return n;
    }
    qint64 writeData(char const*, qint64) override { return -1; }

private:
    QIODevice* m_inner;
    qint64 m_budget;
};

// Reads one .xlsx package into a book. run follows the relationships to the workbook, reads the
// shared texts and formats, then each sheet. Parts are opened one at a time through openPart and
// m_device. The first failure's message is kept in m_error.
class TReader
{
public:
    TReader(TSheetBook& book, QString const& path)
        : m_book(book)
        , m_zip(path)
    {
    }

    bool run(QString* error);

private:
    // One part of the package, or null when it is missing.
    bool openPart(QString const& name, bool required);
    void closePart();
    // Keeps only the first message, so the root cause is reported even when later steps fail too.
    // It always returns false, so callers can write return fail(...).
    bool fail(QString const& why)
    {
        if (m_error.isEmpty())
            m_error = why;
        return false;
    }
    bool xmlDone(QXmlStreamReader& xml, QString const& part);

    bool readRels(QString const& part, QHash<QString, QString>* targets, QString* officeDoc,
                  QHash<QString, QString>* byType = nullptr);
    bool readWorkbook(QString const& part, QVector<QPair<QString, QString>>* sheets);
    bool readStrings(QString const& part);
    bool readStyles(QString const& part);
    bool readSheet(QString const& part, TSheet* sheet);

    TSheetBook& m_book;
    QuaZip m_zip;
    std::unique_ptr<QuaZipFile> m_file;
    std::unique_ptr<TBoundedDevice> m_device;
    // The unpacked bytes of all parts closed so far; each later part's budget shrinks by this
    // amount.
    qint64 m_unpacked = 0;
    quint64 m_partSize = 0; // what the current part admits to
    // The current part's packed size as the zip reports it; readSheet uses it to size its buffer.
    quint64 m_partPacked = 0;
    QString m_error;
    // Shared texts in file order; a cell of type "s" holds an index into this list.
    QVector<QString> m_strings;
    QVector<int> m_xfFormats; // cell format index of the file to book format
};

// "_xHHHH_" stands for the character HHHH in an Excel text.
QString unescapeText(QString const& text)
{
    // Returns at once for the common text that holds no escape.
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        // An escape needs all seven characters: "_x0041_" becomes "A". If the four characters are
        // not hex, the underscore is copied as text and scanning resumes at the next character.
        // Each escape yields a single UTF-16 unit.
        if (i + 6 < text.size() && text.at(i) == QLatin1Char('_') && text.at(i + 1) == QLatin1Char('x') &&
            text.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            uint const code = text.midRef(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out.append(QChar(ushort(code)));
                i += 7;
                continue;
            }
        }
        out.append(text.at(i));
        ++i;
    }
    return out;
}

// "B12" to row 11, column 1; false when it is no reference within limits.
bool parseRef(RSpan const& ref, int* row, int* col)
{
    int i = 0;
    int c = 0;
    // Takes up to three letters, folding case by clearing bit 0x20. "B" gives 2 and "AA" gives 27;
    // three letters cannot exceed 18278 before the limit check.
    while (i < ref.n && i < 3 && ((ref.b[i] >= 'A' && ref.b[i] <= 'Z') || (ref.b[i] >= 'a' && ref.b[i] <= 'z'))) {
        c = c * 26 + ((ref.b[i] & ~0x20) - 'A' + 1);
        ++i;
    }
    if (i == 0 || c > kMaxCols)
        return false;
    qint64 r = 0;
    int digits = 0;
    // Takes at most eight digits, so r stays small. A ninth digit leaves i short of the end, and
    // the reference is refused.
    while (i < ref.n && ref.b[i] >= '0' && ref.b[i] <= '9' && digits < 8) {
        r = r * 10 + (ref.b[i] - '0');
        ++i;
        ++digits;
    }
    // Anything after the digits, or a row of 0, refuses the reference.
    if (digits == 0 || i != ref.n || r < 1 || r > kMaxRows)
        return false;
    *row = int(r - 1);
    *col = c - 1;
    return true;
}

// "C3" becomes a one-cell range, and "A1:C3" covers rows 0 to 2 and columns 0 to 2. A range whose
// first cell lies past its last is refused.
bool parseRange(RSpan const& ref, RRange* range)
{
    char const* const colon = static_cast<char const*>(std::memchr(ref.b, ':', size_t(ref.n)));
    if (!colon) {
        if (!parseRef(ref, &range->rowFirst, &range->colFirst))
            return false;
        range->rowLast = range->rowFirst;
        range->colLast = range->colFirst;
        return true;
    }
    int const left = int(colon - ref.b);
    return parseRef(RSpan{ref.b, left}, &range->rowFirst, &range->colFirst) &&
           parseRef(RSpan{colon + 1, ref.n - left - 1}, &range->rowLast, &range->colLast) &&
           range->rowFirst <= range->rowLast && range->colFirst <= range->colLast;
}

// Returns the colour as ARGB, with rgb taking precedence over indexed. Only the last six hex
// digits of rgb are used, and alpha is forced opaque: "FF00FF00" gives 0xFF00FF00. Unreadable hex,
// or neither attribute, gives 0.
unsigned int parseColor(QXmlStreamAttributes const& attrs)
{
    QStringRef const rgb = attrs.value(QLatin1String("rgb"));
    if (!rgb.isEmpty()) {
        bool ok = false;
        uint const value = rgb.right(6).toUInt(&ok, 16);
        return ok ? 0xFF000000u | value : 0;
    }
    QStringRef const indexed = attrs.value(QLatin1String("indexed"));
    if (!indexed.isEmpty())
        return paletteArgb(indexed.toInt());
    return 0;
}

// An element with no val counts as on, so <b/> means bold; val "0" or "false" means off.
bool flagOn(QXmlStreamAttributes const& attrs)
{
    QStringRef const val = attrs.value(QLatin1String("val"));
    return val.isEmpty() || val == QLatin1String("1") || val == QLatin1String("true");
}

// Returns the name's position in the table, or fallback when the name is empty or unknown.
// "center" in sc_alignH gives 2.
int indexOfName(QStringRef const& name, char const* const* names, int count, int fallback)
{
    for (int i = 0; i < count; ++i) {
        if (name == QLatin1String(names[i]))
            return i;
    }
    return fallback;
}

// A name's position in these tables is the number stored in the format, so order matters.
char const* const sc_alignH[] = {"general", "left",    "center",           "right",
                                 "fill",    "justify", "centerContinuous", "distributed"};
char const* const sc_alignV[] = {"top", "center", "bottom", "justify", "distributed"};
char const* const sc_patterns[] = {"none",           "solid",           "mediumGray",    "darkGray",  "lightGray",
                                   "darkHorizontal", "darkVertical",    "darkDown",      "darkUp",    "darkGrid",
                                   "darkTrellis",    "lightHorizontal", "lightVertical", "lightDown", "lightUp",
                                   "lightGrid",      "lightTrellis",    "gray125",       "gray0625"};
char const* const sc_borders[] = {
    "none",         "thin",    "medium",        "dashed",     "dotted",           "thick",       "double", "hair",
    "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"};

// A target starting with '/' is taken from the package root; any other is taken relative to base.
// cleanPath folds "." and "..". Base "xl/" with "worksheets/sheet1.xml" gives
// "xl/worksheets/sheet1.xml", and "/xl/styles.xml" gives "xl/styles.xml".
QString partPath(QString const& base, QString const& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(base + target);
}

} // namespace

bool TReader::openPart(QString const& name, bool required)
{
    // Closing first adds the previous part's bytes to m_unpacked before this part's budget is
    // worked out.
    closePart();
    // Names are matched without regard to case. A missing optional part returns false with m_error
    // still empty, which lets callers tell a missing part from a failed one.
    if (!m_zip.setCurrentFile(name, QuaZip::csInsensitive)) {
        if (required)
            return fail(QStringLiteral("the package has no part %1").arg(name));
        return false;
    }
    // Each part gets at most kMaxEntryBytes, and never more than the book has left.
    qint64 const budget = qMin(kMaxEntryBytes, kMaxBookBytes - m_unpacked);
    // A size the entry admits to is refused at once; one it hides is caught
    // by the bounded device.
    QuaZipFileInfo64 info;
    m_partSize = 0;
    m_partPacked = 0;
    // If the zip has no info for the entry, both sizes stay 0 and only the bounded device guards
    // the read.
    if (m_zip.getCurrentFileInfo(&info)) {
        if (info.uncompressedSize > quint64(budget))
            return fail(QStringLiteral("the part %1 unpacks to more than the reader takes").arg(name));
        m_partSize = info.uncompressedSize;
        m_partPacked = info.compressedSize;
    }
    m_file.reset(new QuaZipFile(&m_zip));
    if (!m_file->open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the part %1 cannot be read").arg(name));
    // All reading of the part goes through this device, never through the QuaZipFile directly.
    m_device.reset(new TBoundedDevice(m_file.get(), budget));
    return true;
}

void TReader::closePart()
{
    // The device is released before the file it reads from, and its count is added to the total
    // first.
    if (m_device)
        m_unpacked += m_device->consumed;
    m_device.reset();
    if (m_file)
        m_file->close();
    m_file.reset();
}

bool TReader::xmlDone(QXmlStreamReader& xml, QString const& part)
{
    // Checked first, because an over-budget part looks to the XML reader like a cut-off document,
    // which would give a misleading parse error.
    if (m_device && m_device->exceeded)
        return fail(QStringLiteral("the part %1 unpacks to more than the reader takes").arg(part));
    if (xml.hasError() && xml.error() != QXmlStreamReader::CustomError)
        return fail(QStringLiteral("the part %1 is damaged: %2").arg(part, xml.errorString()));
    // A message raised by this code's own checks is reported as it stands.
    if (xml.hasError())
        return fail(xml.errorString());
    // A zip error left behind after reading means the part's compressed data is damaged.
    if (m_file && m_file->getZipError() != 0)
        return fail(QStringLiteral("the part %1 is damaged").arg(part));
    return true;
}

bool TReader::readRels(QString const& part, QHash<QString, QString>* targets, QString* officeDoc,
                       QHash<QString, QString>* byType)
{
    // A non-null officeDoc marks the package's root relationships, which must exist. Any other
    // .rels part is optional, and its absence is not a failure.
    if (!openPart(part, officeDoc != nullptr))
        return officeDoc == nullptr && m_error.isEmpty();
    QXmlStreamReader xml(m_device.get());
    while (!xml.atEnd()) {
        // The reader stops at any document type definition, so no declaration in it is processed.
        if (xml.readNext() == QXmlStreamReader::DTD)
            xml.raiseError(QStringLiteral("document type definitions are not read"));
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
            continue;
        QXmlStreamAttributes const a = xml.attributes();
        QString const target = a.value(QLatin1String("Target")).toString();
        // Maps each relationship id to its target, so run can find each sheet's part; the number
        // of entries is capped.
        if (targets && targets->size() < kMaxLoadSheets * 4)
            targets->insert(a.value(QLatin1String("Id")).toString(), target);
        QStringRef const type = a.value(QLatin1String("Type"));
        if (byType && byType->size() < 64)
            byType->insert(type.mid(type.lastIndexOf(QLatin1Char('/')) + 1).toString(), target);
        if (officeDoc && officeDoc->isEmpty() &&
            a.value(QLatin1String("Type")).endsWith(QLatin1String("/officeDocument")))
            *officeDoc = partPath(QString(), target);
    }
    return xmlDone(xml, part);
}

bool TReader::readWorkbook(QString const& part, QVector<QPair<QString, QString>>* sheets)
{
    if (!openPart(part, true))
        return false;
    QXmlStreamReader xml(m_device.get());
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::DTD)
            xml.raiseError(QStringLiteral("document type definitions are not read"));
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
            continue;
        if (sheets->size() >= kMaxLoadSheets) {
            xml.raiseError(QStringLiteral("the book has more sheets than the reader takes"));
            break;
        }
        QString id;
        // Only a namespaced "id" attribute (r:id) is taken as the relationship id; a plain id is
        // ignored.
        for (QXmlStreamAttribute const& a : xml.attributes()) {
            if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                id = a.value().toString();
        }
        // Sheets are kept in workbook order, which becomes the book's sheet order.
        sheets->append(qMakePair(xml.attributes().value(QLatin1String("name")).toString(), id));
    }
    return xmlDone(xml, part);
}

bool TReader::readStrings(QString const& part)
{
    // A book without shared texts is valid, so a missing part is not an error.
    if (!openPart(part, false))
        return m_error.isEmpty();
    QXmlStreamReader xml(m_device.get());
    QString current;
    int depthInPhonetic = 0;
    bool inItem = false;
    while (!xml.atEnd()) {
        QXmlStreamReader::TokenType const token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            xml.raiseError(QStringLiteral("document type definitions are not read"));
        } else if (token == QXmlStreamReader::StartElement) {
            QStringRef const name = xml.name();
            // Each si element is one shared text, and its position is its index.
            if (name == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (name == QLatin1String("rPh")) {
                ++depthInPhonetic;
            } else if (name == QLatin1String("t") && inItem && depthInPhonetic == 0) {
                // readElementText reads through the t's end tag, so that end tag never reaches
                // this loop. Runs of rich text are joined in order.
                current += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (current.size() > kMaxCellText)
                    xml.raiseError(QStringLiteral("a shared text is longer than a cell holds"));
            }
        } else if (token == QXmlStreamReader::EndElement) {
            QStringRef const name = xml.name();
            if (name == QLatin1String("si")) {
                if (m_strings.size() >= kMaxLoadStrings) {
                    xml.raiseError(QStringLiteral("the book has more texts than the reader takes"));
                    break;
                }
                // Each text is appended when its si closes, with escapes replaced.
                m_strings.append(unescapeText(current));
                inItem = false;
            } else if (name == QLatin1String("rPh")) {
                --depthInPhonetic;
            }
        }
    }
    return xmlDone(xml, part);
}

bool TReader::readStyles(QString const& part)
{
    if (!openPart(part, false))
        return m_error.isEmpty();
    // Only the properties the book keeps are read.
    struct RFont
    {
        double size = 11;
        unsigned int color = 0;
        bool bold = false, italic = false;
    };
    struct RFill
    {
        int pattern = 0;
        unsigned int color = 0;
    };
    struct RBorder
    {
        int style = 0;
        unsigned int color = 0;
    };
    QVector<RFont> fonts;
    QVector<RFill> fills;
    QVector<RBorder> borders;
    // section records which list the current start tags belong to. The end tag of that list's
    // element sets it back to NONE.
    enum { NONE, FONTS, FILLS, BORDERS, CELLXFS } section = NONE;
    bool inXf = false;
    bool inSide = false;
    RFormat xf;

    QXmlStreamReader xml(m_device.get());
    // Once a list reaches the limit, this raises an error and returns true, and the caller breaks
    // out of the loop.
    auto const full = [&xml](int size) {
        if (size < kMaxLoadFormats)
            return false;
        xml.raiseError(QStringLiteral("the book has more formats than the reader takes"));
        return true;
    };
    while (!xml.atEnd()) {
        QXmlStreamReader::TokenType const token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            xml.raiseError(QStringLiteral("document type definitions are not read"));
            continue;
        }
        QStringRef const name = xml.name();
        if (token == QXmlStreamReader::EndElement) {
            if (name == QLatin1String("fonts") || name == QLatin1String("fills") || name == QLatin1String("borders") ||
                name == QLatin1String("cellXfs"))
                section = NONE;
            else if (section == CELLXFS && name == QLatin1String("xf") && inXf) {
                inXf = false;
                if (full(m_xfFormats.size()))
                    break;
                int const number = m_book.addFormat(0);
                m_book.setFormat(number, xf);
                m_xfFormats.append(number);
            } else if (section == BORDERS && (name == QLatin1String("left") || name == QLatin1String("start")))
                inSide = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        QXmlStreamAttributes const a = xml.attributes();
        // xf elements outside cellXfs, such as those in cellStyleXfs, are ignored, because only
        // cellXfs sets the section.
        if (name == QLatin1String("fonts")) {
            section = FONTS;
        } else if (name == QLatin1String("fills")) {
            section = FILLS;
        } else if (name == QLatin1String("borders")) {
            section = BORDERS;
        } else if (name == QLatin1String("cellXfs")) {
            section = CELLXFS;
        } else if (section == FONTS) {
            if (name == QLatin1String("font")) {
                // Font, fill and border ids are positions in their lists, so every element is
                // appended, even one with no properties.
                if (full(fonts.size()))
                    break;
                fonts.append(RFont());
            } else if (!fonts.isEmpty()) {
                RFont& font = fonts.last();
                if (name == QLatin1String("sz")) {
                    double const size = a.value(QLatin1String("val")).toDouble();
                    // A size that is unreadable or outside 0 to 409 points keeps the default of
                    // 11.
                    if (std::isfinite(size) && size > 0 && size <= 409)
                        font.size = size;
                } else if (name == QLatin1String("b")) {
                    font.bold = flagOn(a);
                } else if (name == QLatin1String("i")) {
                    font.italic = flagOn(a);
                } else if (name == QLatin1String("color")) {
                    font.color = parseColor(a);
                }
            }
        } else if (section == FILLS) {
            if (name == QLatin1String("fill")) {
                if (full(fills.size()))
                    break;
                fills.append(RFill());
            } else if (!fills.isEmpty()) {
                // An unknown pattern name gives 0, "none".
                if (name == QLatin1String("patternFill"))
                    fills.last().pattern =
                        indexOfName(a.value(QLatin1String("patternType")), sc_patterns, int(std::size(sc_patterns)), 0);
                else if (name == QLatin1String("fgColor"))
                    fills.last().color = parseColor(a);
            }
        } else if (section == BORDERS) {
            if (name == QLatin1String("border")) {
                if (full(borders.size()))
                    break;
                borders.append(RBorder());
            } else if (!borders.isEmpty()) {
                if (name == QLatin1String("left") || name == QLatin1String("start")) {
                    borders.last().style =
                        indexOfName(a.value(QLatin1String("style")), sc_borders, int(std::size(sc_borders)), 0);
                    inSide = true;
                } else if (name == QLatin1String("color") && inSide) {
                    borders.last().color = parseColor(a);
                }
            }
        } else if (section == CELLXFS) {
            if (name == QLatin1String("xf")) {
                inXf = true;
                xf = RFormat();
                // These ids refer to lists read earlier in the part. An id outside a list leaves
                // RFormat's defaults for that aspect.
                int const font = a.value(QLatin1String("fontId")).toInt();
                int const fill = a.value(QLatin1String("fillId")).toInt();
                int const border = a.value(QLatin1String("borderId")).toInt();
                if (font >= 0 && font < fonts.size()) {
                    xf.fontSize = fonts[font].size;
                    xf.fontColor = fonts[font].color;
                    xf.bold = fonts[font].bold;
                    xf.italic = fonts[font].italic;
                }
                if (fill >= 0 && fill < fills.size()) {
                    xf.fillPattern = fills[fill].pattern;
                    xf.patternColor = fills[fill].color;
                }
                if (border >= 0 && border < borders.size()) {
                    xf.borderStyle = borders[border].style;
                    xf.borderColor = borders[border].color;
                }
            } else if (name == QLatin1String("alignment") && inXf) {
                // Alignment counts only inside an xf. A missing attribute gives the fallback
                // value.
                xf.alignH = indexOfName(a.value(QLatin1String("horizontal")), sc_alignH, int(std::size(sc_alignH)),
                                        ALIGNH_GENERAL);
                xf.alignV = indexOfName(a.value(QLatin1String("vertical")), sc_alignV, int(std::size(sc_alignV)),
                                        ALIGNV_BOTTOM);
            }
        }
    }
    return xmlDone(xml, part);
}

bool TReader::readSheet(QString const& part, TSheet* sheet)
{
    if (!openPart(part, true))
        return false;
    // Room for what the entry admits to, as far as deflate could make that
    // of its packed size: a false claim cannot reserve more.
    quint64 const plausible = qMin<quint64>(m_partSize, m_partPacked * 1032 + 1024);
    // One byte more than expected is reserved, so a buffer that fills up shows that more input may
    // follow.
    QByteArray data(int(qMin<quint64>(plausible, quint64(kMaxEntryBytes))) + 1, Qt::Uninitialized);
    int filled = 0;
    for (;;) {
        // The buffer doubles as needed but never grows past kMaxEntryBytes + 1; the bounded device
        // stops at the budget anyway.
        if (filled == data.size())
            data.resize(int(qMin<qint64>(qint64(data.size()) * 2, kMaxEntryBytes + 1)));
        qint64 const n = m_device->read(data.data() + filled, data.size() - filled);
        // Zero means the end of input. A failed read is told apart by the two checks that follow
        // the loop.
        if (n <= 0)
            break;
        filled += int(n);
    }
    data.truncate(filled);
    if (m_device->exceeded)
        return fail(QStringLiteral("the part %1 unpacks to more than the reader takes").arg(part));
    if (m_file->getZipError() != 0)
        return fail(QStringLiteral("the part %1 is damaged").arg(part));

    TSheet::RPrvt& d = RSheetAccess::sheet(*sheet);
    TSheetBook::RPrvt& b = RSheetAccess::book(m_book);
    // RSpan values point into data, which therefore must outlive every span taken from the
    // scanner.
    TScanner xml(data);
    auto const damaged = [&](QString const& why) {
        return fail(QStringLiteral("the part %1 is damaged: %2").arg(part, why));
    };
    // row is the current row, -1 before the first row element; col is the last column used in that
    // row.
    int row = -1;
    int col = -1;
    bool inData = false;
    // The cell being read.
    bool inCell = false;
    int cellRow = 0;
    int format = 0;
    RSpan type;
    QString value;
    RSpan raw; // a value that is one plain piece of the input, not copied
    bool hasValue = false;
    bool isInline = false;
    bool inV = false;
    bool inT = false;
    int inPhonetic = 0;

    // Stores the cell just closed. A cell with no value and the default format is not stored at
    // all. A cell with only a format becomes a blank cell carrying that format.
    auto const finishCell = [&]() -> bool {
        inCell = false;
        if (!hasValue && format == 0)
            return true;
        if (b.cellCount >= kMaxLoadCells)
            return fail(QStringLiteral("the book has more cells than the reader takes"));
        RCell& cell = d.touch(cellRow, col);
        cell.format = format;
        cell.kind = CELL_BLANK;
        if (!hasValue)
            return true;
        // Fast path: the value arrived as one piece of input and is read straight from the bytes
        // without building a QString. Type "s" is an index into m_strings; any other type here is
        // a number.
        if (raw.n > 0 && !isInline && !type.is("str") && !type.is("inlineStr") && !type.is("e") && !type.is("d")) {
            bool ok = false;
            if (type.is("s")) {
                int const index = raw.toInt(&ok);
                if (!ok || index < 0 || index >= m_strings.size())
                    return damaged(QStringLiteral("a cell names a text the book does not have"));
                cell.kind = CELL_TEXT;
                cell.text = m_strings[index];
                return true;
            }
            double const number = raw.toDouble(&ok);
            if (!ok || !std::isfinite(number))
                return damaged(QStringLiteral("a number cell holds no number"));
            cell.kind = CELL_NUMBER;
            cell.number = number;
            return true;
        }
        // Slow path: the value arrived in pieces and was gathered in value.
        if (raw.n > 0)
            value = QString::fromUtf8(raw.b, raw.n);
        if (type.is("s")) {
            bool ok = false;
            int const index = value.toInt(&ok);
            if (!ok || index < 0 || index >= m_strings.size())
                return damaged(QStringLiteral("a cell names a text the book does not have"));
            cell.kind = CELL_TEXT;
            cell.text = m_strings[index];
        } else if (isInline || type.is("str") || type.is("inlineStr") || type.is("e") || type.is("d")) {
            if (value.size() > kMaxCellText)
                return damaged(QStringLiteral("a cell text is longer than a cell holds"));
            cell.kind = CELL_TEXT;
            cell.text = unescapeText(value);
        } else {
            bool ok = false;
            double const number = value.toDouble(&ok);
            if (ok && std::isfinite(number)) {
                cell.kind = CELL_NUMBER;
                cell.number = number;
            } else if (!value.isEmpty()) {
                return damaged(QStringLiteral("a number cell holds no number"));
            }
        }
        return true;
    };

    for (;;) {
        TScanner::EToken const token = xml.next();
        // The end of input ends the sheet successfully, even without closing tags.
        if (token == TScanner::T_EOF)
            return true;
        if (token == TScanner::T_ERROR)
            return damaged(xml.error);
        if (token == TScanner::T_TEXT) {
            // The first text piece of a v is kept as a span into data whenever the scanner can
            // hand it over as one plain piece.
            if (inV && value.isEmpty() && raw.n == 0 && xml.plainText(&raw))
                continue;
            if (inV && raw.n > 0) {
                // A value in more than one piece: as text from here on.
                value = QString::fromUtf8(raw.b, raw.n);
                raw = RSpan();
            }
            if (inV || inT) {
                if (!xml.appendText(&value))
                    return damaged(xml.error);
                if (value.size() > kMaxCellText)
                    return damaged(QStringLiteral("a cell text is longer than a cell holds"));
            }
            continue;
        }
        RSpan const name = xml.name;
        if (token == TScanner::T_END) {
            if (inCell) {
                if (name.is("v")) {
                    inV = false;
                    hasValue = true;
                } else if (name.is("t")) {
                    inT = false;
                } else if (name.is("rPh")) {
                    --inPhonetic;
                } else if (name.is("c") && !finishCell()) {
                    return false;
                }
            } else if (name.is("sheetData")) {
                inData = false;
            }
            continue;
        }
        // A start tag; an empty one ends at once.
        if (inCell) {
            if (name.is("v")) {
                // An empty <v/> still counts as a value, just an empty one.
                inV = !xml.empty;
                hasValue = true;
            } else if (name.is("is")) {
                isInline = true;
                hasValue = true;
            } else if (name.is("rPh")) {
                // An empty rPh opens no level.
                inPhonetic += xml.empty ? 0 : 1;
            } else if (name.is("t") && isInline && inPhonetic == 0) {
                inT = !xml.empty;
            }
        } else if (name.is("sheetData")) {
            inData = !xml.empty;
        } else if (inData && name.is("row")) {
            RSpan const r = xml.attr("r");
            // A row without r follows the previous row, so the first such row is row 0.
            if (r.n == 0) {
                ++row;
            } else {
                bool ok = false;
                int const value = r.toInt(&ok);
                if (!ok || value < 1 || value > kMaxRows)
                    return damaged(QStringLiteral("a row number lies outside Excel's limits"));
                row = value - 1;
            }
            if (row >= kMaxRows)
                return damaged(QStringLiteral("a row number lies outside Excel's limits"));
            // The column resets, so cells without r in this row start at column 0.
            col = -1;
        } else if (inData && name.is("c")) {
            RSpan const ref = xml.attr("r");
            // The cell takes the current row, or row 0 if no row element has been seen; a
            // reference replaces both row and column.
            cellRow = row < 0 ? 0 : row;
            // A cell without r takes the column after the previous cell.
            if (ref.n == 0)
                ++col;
            else if (!parseRef(ref, &cellRow, &col))
                return damaged(QStringLiteral("a cell reference lies outside Excel's limits"));
            if (col >= kMaxCols)
                return damaged(QStringLiteral("a cell reference lies outside Excel's limits"));
            type = xml.attr("t");
            format = 0;
            RSpan const style = xml.attr("s");
            if (style.n > 0) {
                bool ok = false;
                int const xf = style.toInt(&ok);
                // xf 0, and any index without an entry, use book format 0 instead of
                // m_xfFormats[0].
                if (ok && xf > 0 && xf < m_xfFormats.size())
                    format = m_xfFormats[xf];
            }
            // The per-cell state is reset for each new c element.
            value.truncate(0);
            raw = RSpan();
            hasValue = false;
            isInline = false;
            inV = inT = false;
            inPhonetic = 0;
            inCell = true;
            // An empty <c/> has no end tag to follow, so it is finished at once.
            if (xml.empty && !finishCell())
                return false;
        } else if (name.is("col")) {
            bool okWidth = false;
            double const width = xml.attr("width").toDouble(&okWidth);
            // min and max are 1-based and become 0-based here, with the last column capped to the
            // sheet's limit.
            int const first = xml.attr("min").toInt(nullptr) - 1;
            int const last = xml.attr("max").toInt(nullptr) - 1;
            if (okWidth && d.widths.size() < kMaxCols)
                sheet->setColWidth(first, qMin(last, kMaxCols - 1), width);
        } else if (name.is("mergeCell")) {
            RRange range;
            if (!parseRange(xml.attr("ref"), &range))
                return damaged(QStringLiteral("a merged range lies outside Excel's limits"));
            if (d.merges.size() >= kMaxLoadMerges)
                return fail(QStringLiteral("the sheet has more merged ranges than the reader takes"));
            sheet->addMerge(range);
        }
    }
}

bool TReader::run(QString* error)
{
    bool ok = false;
    // The do/while(false) lets each failure break to the single cleanup below.
    do {
        if (!m_zip.open(QuaZip::mdUnzip)) {
            fail(QStringLiteral("not a zip package"));
            break;
        }
        QString workbook;
        // The root relationships name the workbook part.
        if (!readRels(QStringLiteral("_rels/.rels"), nullptr, &workbook))
            break;
        if (workbook.isEmpty()) {
            fail(QStringLiteral("the package names no workbook"));
            break;
        }
        // "xl/workbook.xml" gives the base "xl/" and the relationships part
        // "xl/_rels/workbook.xml.rels".
        QString const base = workbook.left(workbook.lastIndexOf(QLatin1Char('/')) + 1);
        QString const relsPart = base + QStringLiteral("_rels/") +
                                 workbook.mid(workbook.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral(".rels");
        QHash<QString, QString> targets;
        QHash<QString, QString> byType;
        if (!readRels(relsPart, &targets, nullptr, &byType))
            break;
        QVector<QPair<QString, QString>> sheets;
        if (!readWorkbook(workbook, &sheets))
            break;
        // Texts and formats are parts the workbook's relationships name;
        // their usual names stand in when a writer left the relationship out.
        QString const strings =
            partPath(base, byType.value(QStringLiteral("sharedStrings"), QStringLiteral("sharedStrings.xml")));
        QString const styles = partPath(base, byType.value(QStringLiteral("styles"), QStringLiteral("styles.xml")));
        // Texts and formats are read before any sheet, because cells refer to both by index.
        if (!readStrings(strings) || !readStyles(styles))
            break;
        bool sheetsOk = true;
        for (auto const& entry : sheets) {
            // Each sheet's relationship id must be among the workbook's relationships.
            auto const target = targets.constFind(entry.second);
            if (target == targets.constEnd()) {
                sheetsOk = fail(QStringLiteral("the sheet %1 has no part").arg(entry.first));
                break;
            }
            TSheet* const sheet = RSheetAccess::appendSheet(m_book, entry.first);
            if (!readSheet(partPath(base, *target), sheet)) {
                sheetsOk = false;
                break;
            }
        }
        closePart();
        ok = sheetsOk;
    } while (false);
    // Also reached after a break; with no part open, closePart does nothing.
    closePart();
    if (m_zip.isOpen())
        m_zip.close();
    if (!ok)
        *error = m_error.isEmpty() ? QStringLiteral("not a workbook") : m_error;
    return ok;
}

bool loadXlsx(TSheetBook& book, QString const& path, QString* error)
{
    // A fresh reader for each load, so no texts, formats or byte counts carry over between books.
    TReader reader(book, path);
    return reader.run(error);
}

} // namespace NS_Sheet
