/*
 * Reads the parts that styles are made of: colours, borders, fonts and meshes. Borders, fonts and
 * meshes take their own attributes and then read colour children straight into member objects. As
 * those objects are reused, a repeated colour element is read over the earlier one instead of
 * adding a second.
 */
#include "lorvex/QxpSubStyles.h"

#include "AttributeReaders.h"

namespace QXPDFXMLReaderNS {

void QxpStyleColor::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, cname, A_c_name);
    readAttribute(element, rgb, A_rgb);
    readAttribute(element, coriginal, A_c_original);
}

void QxpStyleBorder::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, borderType, A_border_type);
    readAttribute(element, width, A_width);
    // A border without a color child leaves color as it was before the call.
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_color)
            color.parse(&child, false);
    });
}

void QxpStyleFont::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, name, A_name);
    readAttribute(element, encoding, A_encoding);
    readAttribute(element, pitch, A_pitch);
    readAttribute(element, size, A_size);
    readAttribute(element, horizontalPercent, A_horizontal_percent);
    readAttribute(element, verticalPercent, A_vertical_percent);
    readAttribute(element, spaceCharacter, A_space_character);
    readAttribute(element, bold, A_bold);
    readAttribute(element, italic, A_italic);
    readAttribute(element, serif, A_serif);
    readAttribute(element, invisible, A_invisible);
    readAttribute(element, rotation, A_rotation);
    // The two colours of a font come as differently named children, so they may appear in either
    // order.
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_color)
            color.parse(&child, false);
        else if (child.getLocalNameId() == E_back_color)
            backColor.parse(&child, false);
    });
}

void QxpStyleMesh::parse(XmlElement* element, bool skip) {
    if (skip || !element)
        return;
    readAttribute(element, meshDepth, A_mesh_depth);
    readAttribute(element, meshType, A_mesh_type);
    // Meshes have element names of their own for the two colours; a plain color child is ignored
    // here, unlike in a border or font.
    forEachChildElement(element, [&](XmlElement& child) {
        if (child.getLocalNameId() == E_mesh_color)
            meshColor.parse(&child, false);
        else if (child.getLocalNameId() == E_mesh_back_color)
            meshBackColor.parse(&child, false);
    });
}

} // namespace QXPDFXMLReaderNS
