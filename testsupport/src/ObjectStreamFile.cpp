/*
 * Writes a PDF by hand in which the packed objects share one object stream and a cross-reference
 * stream locates everything. bytes() appends the parts in file order and notes each offset just
 * before writing there. inOneObjectStream() turns an existing PDF into this form: streams, which
 * may not sit inside an object stream, stay plain, and all other objects are packed after an
 * optional edit.
 */
#include "testsupport/ObjectStreamFile.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace testsupport {

namespace {

// A cross-reference stream entry: type, field 2 (4 bytes), field 3 (2 bytes).
void appendEntry(std::string& out, int type, long long second, int third) {
    out.push_back(char(type));
    // Numbers go high byte first: offset 1000 becomes 00 00 03 E8. An entry is seven bytes,
    // matching /W [1 4 2] in bytes().
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((second >> shift) & 0xff));
    out.push_back(char((third >> 8) & 0xff));
    out.push_back(char(third & 0xff));
}

} // namespace

std::string ObjectStreamFile::bytes() const {
    std::string out = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    std::map<int, std::pair<int, long long>> entries; // object -> (type, offset or index)
    int last = 0;
    for (const auto& [number, text] : plain) {
        entries[number] = {1, (long long)out.size()};
        out += std::to_string(number) + " 0 obj\n" + text + "\nendobj\n";
        last = std::max(last, number);
    }
    std::string index, body;
    for (size_t i = 0; i < packed.size(); ++i) {
        const Packed& p = packed[i];
        // A packed object is found by its position in the object stream, not by a file offset.
        entries[p.number] = {2, (long long)i};
        last = std::max(last, p.number);
        // The offset is relative to the start of body, so it is taken before the text is appended.
        // A non-zero listedAs makes the stream's own index disagree with the cross-reference
        // entry, which keeps p.number.
        index += std::to_string(p.listedAs ? p.listedAs : p.number) + " " + std::to_string(body.size()) + " ";
        body += p.text + "\n";
    }
    index += "\n";
    // Numbers above the highest one used cannot collide with the caller's objects.
    const int streamNumber = last + 1, xrefNumber = last + 2;
    entries[streamNumber] = {1, (long long)out.size()};
    // /First is the length of index, which is where body begins.
    out += std::to_string(streamNumber) + " 0 obj\n<< /Type /ObjStm /N " + std::to_string(packed.size()) + " /First " +
           std::to_string(index.size()) + " /Length " + std::to_string(index.size() + body.size()) + " >>\nstream\n" +
           index + body + "\nendstream\nendobj\n";

    const long long xrefAt = (long long)out.size();
    // The cross-reference stream lists itself, so its entry must exist before data is built.
    entries[xrefNumber] = {1, xrefAt};
    std::string data;
    // Without an /Index key the entries must run from 0 to /Size - 1 with no gaps, so unused
    // numbers are written as free.
    for (int object = 0; object <= xrefNumber; ++object) {
        const auto it = entries.find(object);
        if (it == entries.end()) appendEntry(data, 0, 0, object == 0 ? 65535 : 0);
        else if (it->second.first == 1) appendEntry(data, 1, it->second.second, 0);
        else appendEntry(data, 2, streamNumber, int(it->second.second));
    }
    out += std::to_string(xrefNumber) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(xrefNumber + 1) + " /W [1 4 2] " +
           trailer + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" +
           std::to_string(xrefAt) + "\n%%EOF\n";
    return out;
}

std::string inOneObjectStream(std::string_view pdf, const std::function<void(ObjectStreamFile::Packed&)>& edit) {
    QPDF q;
    q.setSuppressWarnings(true);
    // qpdf reads from this buffer without copying it, so it must outlive the work on q.
    const std::string source(pdf);
    q.processMemoryFile("fixture", source.data(), source.size());
    // Stream bytes are copied undecoded and the new trailer carries no /Encrypt, so encrypted data
    // would become unreadable.
    if (q.isEncrypted()) throw std::runtime_error("inOneObjectStream: the PDF is encrypted");
    ObjectStreamFile file;
    for (QPDFObjectHandle o : q.getAllObjects()) {
        const QPDFObjGen og = o.getObjGen();
        // Objects in an object stream have generation 0 by definition, and bytes() writes 0 for
        // plain ones too.
        if (og.getGen() != 0) throw std::runtime_error("inOneObjectStream: an object of another generation");
        if (o.isStream()) {
            const std::shared_ptr<Buffer> data = o.getRawStreamData();
            QPDFObjectHandle dict = o.getDict().shallowCopy();
            // The length may have been a reference; a direct number matches the raw bytes copied
            // below. The shallow copy leaves the source dictionary alone.
            dict.replaceKey("/Length", QPDFObjectHandle::newInteger(int64_t(data->getSize())));
            file.plain[og.getObj()] = dict.unparse() + "\nstream\n" +
                                      std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()) +
                                      "\nendstream";
        } else {
            // unparseResolved gives the object's value, where unparse would give only a reference
            // to it.
            ObjectStreamFile::Packed p{og.getObj(), o.unparseResolved()};
            if (edit) edit(p);
            file.packed.push_back(std::move(p));
        }
    }
    QPDFObjectHandle trailer = q.getTrailer();
    file.trailer = "/Root " + trailer.getKey("/Root").unparse();
    if (trailer.hasKey("/Info")) file.trailer += " /Info " + trailer.getKey("/Info").unparse();
    return file.bytes();
}

} // namespace testsupport
