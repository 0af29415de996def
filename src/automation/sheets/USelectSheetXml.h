#pragma once
// A streaming reader of the XML of a workbook part: the part goes in piece by
// piece as it unpacks, and a handler gets every start tag (its local name and
// attributes), end tag and run of text (entities resolved, in UTF-8) as soon
// as it is whole. Only the unread rest of the last piece is kept, so a part of
// any size is read in little memory. The declaration, comments and processing
// instructions are passed over and CDATA sections are text; a document type
// declaration, an end tag that does not close the open element, an unknown
// entity or a part that ends inside an element raises. Parts in UTF-16 (by
// their byte-order mark or first characters) are read too.

#include <QByteArrayView>
#include <QStringDecoder>
#include <string>
#include <string_view>
#include <vector>

namespace wbook {

struct TXmlAttr {
    std::string_view Name; // without its namespace prefix
    std::string_view Value; // as written: entities are not resolved
};

// The value of an attribute by its local name; empty when it is not there.
std::string_view XmlAttr(const std::vector<TXmlAttr> &attrs, std::string_view name);

class TXmlHandler {
public:
    virtual ~TXmlHandler() = default;
    virtual void Start(std::string_view name, const std::vector<TXmlAttr> &attrs) = 0;
    virtual void End(std::string_view name) = 0;
    virtual void Text(std::string_view text) = 0;
};

class TXmlScanner {
public:
    TXmlScanner(TXmlHandler &handler, QString partName);
    // The next piece of the part.
    void Feed(QByteArrayView piece);
    // The part has ended: what is left must complete the document.
    void Finish();

private:
    void Append(QByteArrayView piece);
    void Scan(bool last);
    void Tag(size_t from, size_t to);
    void EmitText(size_t from, size_t to);
    [[noreturn]] void Fail(const char *what) const;

    TXmlHandler &FHandler;
    QString FPart;
    std::string FBuf;
    size_t FPos = 0;
    bool FFirst = true;
    std::string FHead; // the first bytes, until there are three
    QStringDecoder FDecoder; // valid for a UTF-16 part
    std::vector<std::string> FOpen;
    bool FRootSeen = false;
    std::vector<TXmlAttr> FAttrs;
    std::string FText;
};

} // namespace wbook
