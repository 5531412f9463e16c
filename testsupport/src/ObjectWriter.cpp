/*
 * Turns each stored request into the contents of its placeholder object. writeAll() walks the
 * requests in order, and write() picks the handling by the request's type: fonts and images go to
 * their own writers, forms and raw objects are done here. Placeholders are filled in place and not
 * replaced, so objects can refer to each other in any order, even in a circle.
 */
#include "ObjectWriter.h"

#include <stdexcept>

#include "FontWriter.h"
#include "ImageWriter.h"

namespace testsupport {

// Keys already in shell stay unless built has the same key. The handle shares its object, so
// everything that refers to shell sees the new keys.
void fillDictionary(QPDFObjectHandle shell, QPDFObjectHandle built) {
    for (auto const& [key, value] : built.ditems())
        shell.replaceKey(key, value);
}

void ObjectWriter::writeAll() {
    const auto& objects = context_.state().objects;
    // Ids count from 1, so objects[0] belongs to Ref 1.
    for (std::size_t i = 0; i < objects.size(); ++i)
        write(Ref{static_cast<int>(i) + 1}, objects[i]);
}

void ObjectWriter::write(Ref ref, const ObjectRequest& request) {
    QPDFObjectHandle shell = context_.object(ref);
    FontWriter fonts(context_);
    ImageWriter images(context_);
    // The branch is chosen at compile time for each alternative of the variant. The last one takes
    // every remaining type as a font, so a new kind of request that is not a font needs its own
    // branch before it.
    std::visit(
        [&](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                // reserved and never defined: stays null
            } else if constexpr (std::is_same_v<T, Image>) {
                images.write(shell, s);
            } else if constexpr (std::is_same_v<T, Form>) {
                writeForm(shell, s);
            } else if constexpr (std::is_same_v<T, RawObject>) {
                writeRaw(shell, s, ref);
            } else if constexpr (std::is_same_v<T, RawStream>) {
                writeRawStream(shell, s, ref);
            } else {
                fillDictionary(shell, fonts.build(s));
            }
        },
        request);
}

void ObjectWriter::writeForm(QPDFObjectHandle stream, const Form& form) {
    QPDFObjectHandle dict = stream.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    dict.replaceKey("/BBox", BuildContext::rect(form.bbox));
    if (form.matrix)
        dict.replaceKey("/Matrix",
                        BuildContext::numbers({form.matrix->begin(), form.matrix->end()}));
    // A form uses its own resources if given, otherwise shares the document's; omitResources
    // leaves the key out, but only when no own resources are set.
    if (form.resources)
        dict.replaceKey("/Resources", context_.resources(*form.resources));
    else if (!form.omitResources)
        dict.replaceKey("/Resources", context_.documentResources());
    context_.merge(dict, form.extra, "form dictionary");
    stream.replaceStreamData(form.content, QPDFObjectHandle::newNull(),
                             QPDFObjectHandle::newNull());
}

void ObjectWriter::writeRaw(QPDFObjectHandle shell, const RawObject& raw, Ref ref) {
    QPDFObjectHandle value = context_.parse(raw.text, "object " + std::to_string(ref.id));
    // The placeholder's type decides how it is filled, so the object keeps its identity and
    // number.
    if (shell.isDictionary())
        fillDictionary(shell, value);
    else if (shell.isArray())
        shell.setArrayFromVector(value.getArrayAsVector());
    // scalars were complete when their placeholder was made
}

void ObjectWriter::writeRawStream(QPDFObjectHandle stream, const RawStream& raw, Ref ref) {
    std::string what = "stream " + std::to_string(ref.id);
    // An empty text stands for an empty dictionary and is not parsed.
    QPDFObjectHandle dict = raw.dictionary.empty() ? QPDFObjectHandle::newDictionary()
                                                   : context_.parse(raw.dictionary, what);
    if (!dict.isDictionary())
        throw std::runtime_error("PdfBuilder: " + what + ": not a dictionary");
    // A /Filter in the raw dictionary means the data is already encoded.
    QPDFObjectHandle filter = dict.getKey("/Filter");
    // Both values are read first and handed back below, because replaceStreamData sets /Filter and
    // /DecodeParms from its arguments and a null would drop them.
    QPDFObjectHandle parms = dict.getKey("/DecodeParms");
    stream.replaceDict(dict);
    stream.replaceStreamData(raw.data, filter.isNull() ? QPDFObjectHandle::newNull() : filter,
                             parms.isNull() ? QPDFObjectHandle::newNull() : parms);
}

} // namespace testsupport
