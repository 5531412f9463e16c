// Checked access to QPDF objects: nothing here warns or throws for a value of the wrong type.
#pragma once

#include <optional>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

namespace QXToolkitNS::qpdfutil {

// dict[key], or null when dict is not a dictionary or lacks the key.
QPDFObjectHandle get(const QPDFObjectHandle& dict, const std::string& key);
// The name's text ("/Sig"), or empty.
std::string name(const QPDFObjectHandle& h);
// The number as a double, or nothing (non-finite values count as nothing).
std::optional<double> number(const QPDFObjectHandle& h);
// Array items with bounds checking (null outside).
int arraySize(const QPDFObjectHandle& h);
QPDFObjectHandle at(const QPDFObjectHandle& h, int i);

// A rectangle array [x0 y0 x1 y1] of four finite numbers, normalised (x0 <= x1, y0 <= y1).
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    bool isEmpty() const { return !(x1 > x0 && y1 > y0); }
};
std::optional<Box> box(const QPDFObjectHandle& h);

// A page attribute, looked up on the page and then its /Parent chain (bounded, cycle-safe).
QPDFObjectHandle inherited(const QPDFObjectHandle& page, const std::string& key);

// The page's media box (US Letter when absent or unusable) and crop box (clipped to the media
// box; the media box when absent, unusable or outside it).
Box mediaBox(const QPDFObjectHandle& page);
Box cropBox(const QPDFObjectHandle& page);
// /Rotate as 0, 90, 180 or 270 (other values read as 0).
int rotation(const QPDFObjectHandle& page);

} // namespace QXToolkitNS::qpdfutil
