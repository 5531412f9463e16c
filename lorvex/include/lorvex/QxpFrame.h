// The content of a page: frames (text, table, image, inline image, text box), paragraphs,
// lines and runs.
#pragma once

#include "lorvex_export.h"

#include <memory>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "lorvex/QxpGeometry.h"
#include "lorvex/QxpTable.h"

namespace QXPDFXMLReaderNS {

class XmlElement;
class QxpFrame;

enum FrameType : int {
    FrameTypeText = 1,
    FrameTypeTable = 2,
    FrameTypeImage = 3,
    FrameTypeInlineImage = 4,
    FrameTypeTextbox = 5,
    FrameTypeTextboxTable = 6,
    FrameTypeOther = 7,
};

class LORVEX_EXPORT QxpRun {
public:
    QxpRun() = default;
    QxpRun(const QxpRun&) = default;
    QxpRun(QxpRun&&) noexcept = default;
    QxpRun& operator=(const QxpRun&) = default;
    QxpRun& operator=(QxpRun&&) noexcept = default;
    virtual ~QxpRun() = default;

    QxpRect& getRect() { return rect; }
    const QxpRect& getRect() const { return rect; }
    icu::UnicodeString getSid() const;
    icu::UnicodeString getCid() const { return marks ? marks->cid : icu::UnicodeString(); }
    bool getAddSpace() const { return addSpace; }
    int getZorder() const { return zOrder; }
    bool getChangedSpace() const { return changedSpace; }
    icu::UnicodeString getName() const { return marks ? marks->name : icu::UnicodeString(); }
    icu::UnicodeString getDest() const { return marks ? marks->dest : icu::UnicodeString(); }
    icu::UnicodeString getHlink() const { return marks ? marks->hlink : icu::UnicodeString(); }
    icu::UnicodeString getCharacters() const;
    // Source of the run in the page content; -1 when the file does not say.
    int getPageNo() const { return pageNo; }
    int getOpeNo() const { return opeNo; }
    int getStrNo() const { return strNo; }

    void parse(XmlElement* element, bool skip);

private:
    // What few runs carry: a character style, a name, a destination, a link. A page of
    // separately placed glyphs holds a run or two per glyph, so these stand apart, and the
    // style id and the characters (mostly a few units) are kept without ICU's 64-byte strings.
    struct Marks {
        icu::UnicodeString cid;
        icu::UnicodeString name;
        icu::UnicodeString dest;
        icu::UnicodeString hlink;
    };

    QxpRect rect;
    std::u16string sid; // empty: "standard-text"
    std::u16string characters;
    std::shared_ptr<const Marks> marks; // none when the run has none; never changed once read
    int zOrder = 0;
    int pageNo = -1;
    int opeNo = -1;
    int strNo = -1;
    bool addSpace = false;
    bool changedSpace = false;
};

class LORVEX_EXPORT QxpLine {
public:
    QxpLine();
    QxpLine(const QxpLine& other);
    QxpLine(QxpLine&&) noexcept;
    QxpLine& operator=(const QxpLine& other);
    QxpLine& operator=(QxpLine&&) noexcept;
    virtual ~QxpLine();

    int getNumberOfRuns() const { return static_cast<int>(runs.size()); }
    QxpRun& getRun(int index);
    const QxpRun& getRun(int index) const;
    // The inline-image frames that stand in the line between its runs, in file order.
    int getNumberOfFrames() const { return static_cast<int>(frames.size()); }
    QxpFrame& getFrame(int index);
    const QxpFrame& getFrame(int index) const;
    QxpRect& getRect() { return rect; }
    const QxpRect& getRect() const { return rect; }

    void parse(XmlElement* element, bool skip);

protected:
    static std::shared_ptr<QxpRun> create_run();
    static std::shared_ptr<QxpFrame> create_frame();

private:
    std::vector<std::shared_ptr<QxpRun>> runs;
    QxpRect rect;
    std::vector<std::shared_ptr<QxpFrame>> frames;
};

class LORVEX_EXPORT QxpParagraph {
public:
    QxpParagraph() = default;
    QxpParagraph(const QxpParagraph& other);
    QxpParagraph(QxpParagraph&&) noexcept = default;
    QxpParagraph& operator=(const QxpParagraph& other);
    QxpParagraph& operator=(QxpParagraph&&) noexcept = default;
    virtual ~QxpParagraph() = default;

    int getNumberOfLines() const { return static_cast<int>(lines.size()); }
    QxpLine& getLine(int index);
    const QxpLine& getLine(int index) const;
    icu::UnicodeString getSid() const { return sid; }
    QxpRect& getRect() { return rect; }
    const QxpRect& getRect() const { return rect; }
    // The "name" attribute, or the style id when the paragraph has none.
    icu::UnicodeString getName() const { return name; }

    void parse(XmlElement* element, bool skip);

protected:
    static std::shared_ptr<QxpLine> create_line();

private:
    std::vector<std::shared_ptr<QxpLine>> lines;
    icu::UnicodeString sid{u"standard-p"};
    QxpRect rect;
    icu::UnicodeString name;
};

class LORVEX_EXPORT QxpFrame {
public:
    QxpFrame() = default;
    QxpFrame(const QxpFrame& other);
    QxpFrame(QxpFrame&&) noexcept = default;
    QxpFrame& operator=(const QxpFrame& other);
    QxpFrame& operator=(QxpFrame&&) noexcept = default;
    virtual ~QxpFrame() = default;

    int getNumberOfParagraphs() const { return static_cast<int>(paragraphs.size()); }
    QxpParagraph& getParagraph(int index);
    const QxpParagraph& getParagraph(int index) const;
    QxpRect& getRect() { return rect; }
    const QxpRect& getRect() const { return rect; }
    QxpMargin& getMargin() { return margin; }
    const QxpMargin& getMargin() const { return margin; }
    icu::UnicodeString getSid() const { return sid; }
    // The catalog id of the frame's image or figure file ("f3"); see QXPDFXMLReader::getFilePath.
    icu::UnicodeString getFileId() const { return fileId; }
    FrameType getFrameType() const { return frameType; }
    icu::UnicodeString getName() const { return name; }
    icu::UnicodeString getHlink() const { return hlink; }
    float getRotation() const { return rotation; }
    icu::UnicodeString getWritingMode() const { return writingMode; }
    // Empty unless the frame element has a "table" child.
    QxpTable& getTable() { return table; }
    const QxpTable& getTable() const { return table; }
    bool getFlipHorizontal() const { return flipHorizontal; }
    bool getFlipVertical() const { return flipVertical; }
    int getZorder() const { return zOrder; }
    // Source of the frame in the page content; -1 when the file does not say.
    int getPageNo() const { return pageNo; }
    int getOpeNo() const { return opeNo; }
    int getStrNo() const { return strNo; }

    void parse(XmlElement* element, bool skip);

protected:
    static std::shared_ptr<QxpParagraph> create_paragraph();

private:
    std::vector<std::shared_ptr<QxpParagraph>> paragraphs;
    QxpRect rect;
    QxpMargin margin;
    icu::UnicodeString sid;
    icu::UnicodeString fileId;
    FrameType frameType = FrameTypeOther;
    icu::UnicodeString name;
    icu::UnicodeString hlink;
    float rotation = 0;
    icu::UnicodeString writingMode{u"horizontal"};
    QxpTable table;
    bool flipHorizontal = false;
    bool flipVertical = false;
    int zOrder = 0;
    int pageNo = -1;
    int opeNo = -1;
    int strNo = -1;
};

} // namespace QXPDFXMLReaderNS
