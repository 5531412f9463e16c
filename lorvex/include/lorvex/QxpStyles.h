// The style file: cell, run and paragraph styles by name. Elements of the page tree name
// their style in "s-id"; getStyleRun(name) and its siblings resolve such a name, falling back
// to a default style, so an unknown or hostile name is always answered safely.
#pragma once

#include "lorvex_export.h"

#include <memory>
#include <vector>

#include <unicode/unistr.h>

#include "lorvex/QxpSubStyles.h"

namespace QXPDFXMLReaderNS {

class XmlElement;

class LORVEX_EXPORT QxpStyleCommonAttr {
public:
    QXP_VALUE_CLASS_MEMBERS(QxpStyleCommonAttr)

    icu::UnicodeString getStyleType() const { return styleType; }
    icu::UnicodeString getName() const { return name; }
    // The parent's name as written; never resolved or inherited from.
    icu::UnicodeString getParent() const { return parent; }

    void parse(XmlElement* element, bool skip);

private:
    icu::UnicodeString styleType;
    icu::UnicodeString name;
    icu::UnicodeString parent;
};

// The top, bottom, left and right borders that run and cell styles share.
class LORVEX_EXPORT QxpStyleEdgeBorders {
public:
    QXP_VALUE_CLASS_MEMBERS(QxpStyleEdgeBorders)

    QxpStyleBorder& getBorderT() { return borderT; }
    const QxpStyleBorder& getBorderT() const { return borderT; }
    QxpStyleBorder& getBorderB() { return borderB; }
    const QxpStyleBorder& getBorderB() const { return borderB; }
    QxpStyleBorder& getBorderL() { return borderL; }
    const QxpStyleBorder& getBorderL() const { return borderL; }
    QxpStyleBorder& getBorderR() { return borderR; }
    const QxpStyleBorder& getBorderR() const { return borderR; }

protected:
    // Parses a "border-t", "-b", "-l" or "-r" child into its border; false for other children.
    bool parseEdge(XmlElement& child);

private:
    QxpStyleBorder borderT, borderB, borderL, borderR;
};

class LORVEX_EXPORT QxpStyleRun : public QxpStyleEdgeBorders {
public:
    QXP_VALUE_CLASS_MEMBERS(QxpStyleRun)

    QxpStyleCommonAttr& getQxpStyleCommonAttr() { return common; }
    const QxpStyleCommonAttr& getQxpStyleCommonAttr() const { return common; }
    QxpStyleFont& getFont() { return font; }
    const QxpStyleFont& getFont() const { return font; }
    QxpStyleStroke& getStroke() { return stroke; }
    const QxpStyleStroke& getStroke() const { return stroke; }
    bool getListTextResult() const { return listTextResult; }

    void parse(XmlElement* element, bool skip);

private:
    QxpStyleCommonAttr common;
    QxpStyleFont font;
    QxpStyleStroke stroke;
    bool listTextResult = false;
};

class LORVEX_EXPORT QxpStyleParagraph {
public:
    QXP_VALUE_CLASS_MEMBERS(QxpStyleParagraph)

    QxpStyleCommonAttr& getQxpStyleCommonAttr() { return common; }
    const QxpStyleCommonAttr& getQxpStyleCommonAttr() const { return common; }
    int getIndentFirst() const { return indentFirst; }
    int getIndentStart() const { return indentStart; }
    int getIndentEnd() const { return indentEnd; }
    float getLineHeight() const { return lineHeight; }
    float getLineDistance() const { return lineDistance; }
    int getSpaceBefore() const { return spaceBefore; }
    int getSpaceAfter() const { return spaceAfter; }
    icu::UnicodeString getAlign() const { return align; }
    icu::UnicodeString getListOverride() const { return listOverride; }
    int getListLevel() const { return listLevel; }

    void parse(XmlElement* element, bool skip);

private:
    QxpStyleCommonAttr common;
    int indentFirst = 0;
    int indentStart = 0;
    int indentEnd = 0;
    float lineHeight = 0;
    float lineDistance = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    icu::UnicodeString align{u"justify"};
    icu::UnicodeString listOverride;
    int listLevel = 1;
};

class LORVEX_EXPORT QxpStyleCell : public QxpStyleEdgeBorders {
public:
    QXP_VALUE_CLASS_MEMBERS(QxpStyleCell)

    QxpStyleCommonAttr& getQxpStyleCommonAttr() { return common; }
    const QxpStyleCommonAttr& getQxpStyleCommonAttr() const { return common; }
    icu::UnicodeString getAlign() const { return align; }
    icu::UnicodeString getVerticalAlign() const { return verticalAlign; }
    icu::UnicodeString getDataType() const { return dataType; }
    QxpStyleMesh& getMesh() { return mesh; }
    const QxpStyleMesh& getMesh() const { return mesh; }
    // Diagonal falling to the right, and rising to the right.
    QxpStyleBorder& getBorderRD() { return borderRD; }
    const QxpStyleBorder& getBorderRD() const { return borderRD; }
    QxpStyleBorder& getBorderRU() { return borderRU; }
    const QxpStyleBorder& getBorderRU() const { return borderRU; }

    void parse(XmlElement* element, bool skip);

private:
    QxpStyleCommonAttr common;
    icu::UnicodeString align{u"justify"};
    icu::UnicodeString verticalAlign{u"t"};
    icu::UnicodeString dataType{u"general"};
    QxpStyleMesh mesh;
    QxpStyleBorder borderRD, borderRU;
};

class LORVEX_EXPORT QxpStyles {
public:
    QxpStyles() = default;
    // Deep copies of the three lists; the default styles of the target stay as they are.
    QxpStyles(const QxpStyles& other);
    QxpStyles& operator=(const QxpStyles& other);
    QxpStyles(QxpStyles&&) noexcept = default;
    QxpStyles& operator=(QxpStyles&&) noexcept = default;
    virtual ~QxpStyles() = default;

    int getNumberOfStyleCells() const { return static_cast<int>(cells.size()); }
    int getNumberOfStyleRuns() const { return static_cast<int>(runs.size()); }
    int getNumberOfStyleParagraphs() const { return static_cast<int>(paragraphs.size()); }
    // Throw std::out_of_range for an index outside 0 .. count - 1.
    QxpStyleCell& getStyleCell(int index);
    QxpStyleRun& getStyleRun(int index);
    QxpStyleParagraph& getStyleParagraph(int index);
    // The first style of that name (exact comparison); the default style when none has it.
    QxpStyleCell& getStyleCell(const icu::UnicodeString& name);
    QxpStyleRun& getStyleRun(const icu::UnicodeString& name);
    QxpStyleParagraph& getStyleParagraph(const icu::UnicodeString& name);

    // Appends the cell, run and paragraph styles of a "styles" element; other types are skipped.
    void parse(XmlElement* element, bool skip);

protected:
    static std::shared_ptr<QxpStyleCell> create_style_cell();
    static std::shared_ptr<QxpStyleRun> create_style_run();
    static std::shared_ptr<QxpStyleParagraph> create_style_paragraph();

private:
    std::vector<std::shared_ptr<QxpStyleCell>> cells;
    QxpStyleCell defaultCell;
    std::vector<std::shared_ptr<QxpStyleRun>> runs;
    QxpStyleRun defaultRun;
    std::vector<std::shared_ptr<QxpStyleParagraph>> paragraphs;
    QxpStyleParagraph defaultParagraph;
};

} // namespace QXPDFXMLReaderNS
