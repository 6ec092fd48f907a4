#pragma once

// Bases for pluggable document control and user CAN functions. A user CAN
// function keeps its display options: whether it shows as a window or a
// dialog and whether it opens by itself.

#include <pandrel/pandrel_global.h>

#include <QString>

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_Pandrel {

// Control over one document of a function.
class PANDREL_EXPORT TDOCInfControl
{
public:
    TDOCInfControl();
    virtual ~TDOCInfControl();

    virtual bool newDocument() = 0;
    virtual bool openDocument(QString const& path) = 0;
    virtual bool saveDocument() = 0;
    virtual bool saveDocumentAs(QString const& path) = 0;
    virtual void closeDocument() = 0;
    virtual bool isDocumentModified() const = 0;
    virtual QString getDocumentPath() const = 0;
    virtual QString getDocumentTitle() const = 0;

private:
    TDOCInfControl(TDOCInfControl const&) = delete;
    TDOCInfControl& operator=(TDOCInfControl const&) = delete;
};

class PANDREL_EXPORT TQZUserCANFunction
{
public:
    TQZUserCANFunction();
    virtual ~TQZUserCANFunction();

    virtual QString getFunctionName() const = 0;
    virtual QString getFunctionDescription() const = 0;
    virtual bool openFunction() = 0;
    virtual void closeFunction() = 0;
    virtual bool shouldKeepUsingFunction() const;
    virtual bool shouldListFunction() const;

    // How the function shows and opens, as a translated hint.
    QString getTextOfVslHintFunction() const;

    // The element `tag` with "autodisplay", "viewaswnd" and "dosel".
    void save(NS_UTLib::TXmlWriter& writer, QString const& tag) const;
    // Nothing changes when the element is missing; missing attributes read
    // as the defaults.
    void load(NS_UTLib::TXmlLoader& loader, QString const& tag);

    bool autodisplay; // the function's view opens by itself
    bool viewaswnd;   // shows as a window; false: as a dialog
    bool dosel;

private:
    TQZUserCANFunction(TQZUserCANFunction const&) = delete;
    TQZUserCANFunction& operator=(TQZUserCANFunction const&) = delete;
};

} // namespace NS_Pandrel
