// The parts of a style: colours, borders, strokes, fonts and cell meshes. Values are kept as
// the file writes them; nothing here converts a colour or checks a type name.
#pragma once

#include "lorvex_export.h"

#include <unicode/unistr.h>

namespace QXPDFXMLReaderNS {

class XmlElement;

// Declares the five copy and move members of a leaf value class.
#define QXP_VALUE_CLASS_MEMBERS(Class) \
    Class() = default; \
    Class(const Class&) = default; \
    Class(Class&&) noexcept = default; \
    Class& operator=(const Class&) = default; \
    Class& operator=(Class&&) noexcept = default; \
    virtual ~Class() = default;

class LORVEX_EXPORT QxpStyleColor {
public:
    // A declared virtual destructor suppresses the implicit move members, and a declared copy
    // constructor the default one, so the macro brings them all back. Without the noexcept moves,
    // a growing std::vector of these objects would copy their strings instead of moving them.
    QXP_VALUE_CLASS_MEMBERS(QxpStyleColor)

    icu::UnicodeString getCname() const { return cname; }
    // "#rrggbb" as the analyser writes it.
    icu::UnicodeString getRgb() const { return rgb; }
    icu::UnicodeString getCoriginal() const { return coriginal; }

    void parse(XmlElement* element, bool skip);

private:
    // All three strings are empty in a fresh colour, so an empty value is the only sign that
    // nothing was set.
    icu::UnicodeString cname;
    icu::UnicodeString rgb;
    icu::UnicodeString coriginal;
};

// One edge of a run or cell style; QxpStyleStroke is the same for a run's stroke.
class LORVEX_EXPORT QxpStyleBorder {
public:
    QXP_VALUE_CLASS_MEMBERS(QxpStyleBorder)

    icu::UnicodeString getBorderType() const { return borderType; }
    float getWidth() const { return width; }
    // The reference points into this border: writing through it changes the border, and it ends
    // with the border. The const form is the one a const border offers.
    QxpStyleColor& getColor() { return color; }
    const QxpStyleColor& getColor() const { return color; }

    void parse(XmlElement* element, bool skip);

private:
    icu::UnicodeString borderType;
    float width = 0;
    QxpStyleColor color;
};

// A stroke adds no members, so it can be passed wherever a QxpStyleBorder reference is taken, and
// parse(), which is not virtual, runs the same code for both. A field added to the border appears
// in the stroke too.
class LORVEX_EXPORT QxpStyleStroke : public QxpStyleBorder {};

class LORVEX_EXPORT QxpStyleFont {
public:
    QXP_VALUE_CLASS_MEMBERS(QxpStyleFont)

    icu::UnicodeString getName() const { return name; }
    icu::UnicodeString getEncoding() const { return encoding; }
    icu::UnicodeString getPitch() const { return pitch; }
    float getSize() const { return size; }
    float getHorizontalPercent() const { return horizontalPercent; }
    float getVerticalPercent() const { return verticalPercent; }
    int getSpaceCharacter() const { return spaceCharacter; }
    bool getBold() const { return bold; }
    bool getItalic() const { return italic; }
    bool getSerif() const { return serif; }
    bool getInvisible() const { return invisible; }
    QxpStyleColor& getColor() { return color; }
    const QxpStyleColor& getColor() const { return color; }
    QxpStyleColor& getBackColor() { return backColor; }
    const QxpStyleColor& getBackColor() const { return backColor; }
    float getRotation() const { return rotation; }

    void parse(XmlElement* element, bool skip);

private:
    icu::UnicodeString name;
    icu::UnicodeString encoding;
    icu::UnicodeString pitch;
    // A size of 0 may mean that none was set or that 0 was written; the field keeps no trace of
    // which.
    float size = 0;
    // Both scales start at 100, not 0, so an untouched font is unscaled: a size of 12 times 100 /
    // 100 stays 12.
    float horizontalPercent = 100;
    float verticalPercent = 100;
    int spaceCharacter = 0;
    bool bold = false;
    bool italic = false;
    bool serif = false;
    bool invisible = false;
    QxpStyleColor color;
    QxpStyleColor backColor;
    float rotation = 0;
};

class LORVEX_EXPORT QxpStyleMesh {
public:
    QXP_VALUE_CLASS_MEMBERS(QxpStyleMesh)

    int getMeshDepth() const { return meshDepth; }
    icu::UnicodeString getMeshType() const { return meshType; }
    QxpStyleColor& getMeshColor() { return meshColor; }
    const QxpStyleColor& getMeshColor() const { return meshColor; }
    QxpStyleColor& getMeshBackColor() { return meshBackColor; }
    const QxpStyleColor& getMeshBackColor() const { return meshBackColor; }

    void parse(XmlElement* element, bool skip);

private:
    int meshDepth = 0;
    // Unlike the other strings here this one does not start empty, so a mesh whose type was never
    // set reports "percent", and a test for an empty type does not find it.
    icu::UnicodeString meshType{u"percent"};
    QxpStyleColor meshColor;
    QxpStyleColor meshBackColor;
};

} // namespace QXPDFXMLReaderNS
