// Small exception-safe helpers over QPDF handles, shared by the layer's sources.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <qpdf/QPDFObjectHandle.hh>

#include "qxcommon/QXTransMatrix.h"
#include "qxpdf/QXPDFTypes.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXPDFNS::util {

// dict[key] when `dict` is a dictionary (or a stream's dictionary) holding key; else null.
QPDFObjectHandle get(QPDFObjectHandle dict, std::string_view key);
// array[i] when in range; else null.
QPDFObjectHandle at(QPDFObjectHandle array, int i);
int arraySize(QPDFObjectHandle array);

bool isDict(QPDFObjectHandle h); // a dictionary or a stream
bool isStream(QPDFObjectHandle h);
bool isArray(QPDFObjectHandle h);
bool isName(QPDFObjectHandle h, std::string_view name = {}); // name (with that text when given)
bool isNumber(QPDFObjectHandle h);

double number(QPDFObjectHandle h, double fallback = 0.0);
long long integer(QPDFObjectHandle h, long long fallback = 0);
// The name's text without the leading slash ("" when not a name).
std::string name(QPDFObjectHandle h);
std::string stringBytes(QPDFObjectHandle h);
bool rect(QPDFObjectHandle h, QXPDFRect& out);
bool matrix(QPDFObjectHandle h, QXCommonNS::QXTransMatrix& out);
QPDFObjGen objGen(QPDFObjectHandle h);
// Whether two objects write out alike with unparseResolved (the top level resolved, references
// inside compared as references), stopping at the first difference.
bool sameValue(QPDFObjectHandle a, QPDFObjectHandle b);

// Reads a stream's data with all generally decodable filters applied (level `level`), bounded
// by `limit` bytes. Returns false when nothing usable came out; `complete` tells whether the
// data is whole (a damaged filter or the limit cut it).
bool streamData(QPDFObjectHandle stream, std::string& out, size_t limit,
                qpdf_stream_decode_level_e level = qpdf_dl_specialized, bool* complete = nullptr);
// The stream's data with no filter applied (decrypted), bounded by `limit`.
bool rawStreamData(QPDFObjectHandle stream, std::string& out, size_t limit);

// Stream size limits.
constexpr size_t kMaxContentStreamBytes = size_t(256) << 20;
constexpr size_t kMaxImageBytes = size_t(512) << 20;
constexpr size_t kMaxSmallStreamBytes = size_t(64) << 20; // CMaps, fonts, metadata

} // namespace QXPDFNS::util
