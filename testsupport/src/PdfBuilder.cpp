/*
 * Collects the description of a PDF in memory and hands it to DocumentWriter when the bytes are
 * wanted. Each added object goes to the end of one list, and the returned Ref is its position
 * counted from 1. For objects that refer to each other, reserve a number with newRef(), use it in
 * the others, then define it through `into`. Settings return the builder so that calls can be
 * chained.
 */
#include "testsupport/PdfBuilder.h"

#include <fstream>
#include <stdexcept>

#include "BuilderState.h"
#include "DocumentWriter.h"

namespace testsupport {

// Page 3 gives {{page:3}}, a mark to place in raw PDF text. The number is not checked here, so a
// page can be named before it is added.
std::string pageRef(int pageNo) {
    return "{{page:" + std::to_string(pageNo) + "}}";
}

std::string objRef(Ref ref) {
    return "{{ref:" + std::to_string(ref.id) + "}}";
}

namespace {

// Stores a request and returns its reference. With an empty `into` it is appended and the new size
// is its id; otherwise it fills the reserved slot. Since ids are positions, entries must not be
// removed or reordered.
template <class Request>
Ref store(PdfBuilder::Impl& impl, Request request, Ref into) {
    if (!into) {
        impl.objects.emplace_back(std::move(request));
        return Ref{static_cast<int>(impl.objects.size())};
    }
    // The range test must come first, as it guards the index in the second. A slot that already
    // holds a request is refused, so a reference is defined at most once.
    if (into.id < 1 || static_cast<std::size_t>(into.id) > impl.objects.size() ||
        !std::holds_alternative<std::monostate>(impl.objects[into.id - 1]))
        throw std::invalid_argument("PdfBuilder: `into` is not a free reference from newRef()");
    impl.objects[into.id - 1] = std::move(request);
    return into;
}

} // namespace

PdfBuilder::PdfBuilder() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
PdfBuilder::~PdfBuilder() = default;
// Copies the whole state, so a common base can be varied without touching the original. References
// stay valid in the copy because they are positions in the list.
PdfBuilder::PdfBuilder(const PdfBuilder& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
PdfBuilder& PdfBuilder::operator=(const PdfBuilder& other) {
    // The new state is complete before the old one is released, so a failed copy leaves this
    // builder unchanged.
    if (this != &other)
        impl_ = std::make_unique<Impl>(*other.impl_);
    return *this;
}
// A moved-from builder has no state left: it may only be destroyed or assigned to.
PdfBuilder::PdfBuilder(PdfBuilder&&) noexcept = default;
PdfBuilder& PdfBuilder::operator=(PdfBuilder&&) noexcept = default;

// Page numbers start at 1, matching pageRef().
int PdfBuilder::addPage(Page page) {
    impl_->pages.push_back(std::move(page));
    return static_cast<int>(impl_->pages.size());
}

int PdfBuilder::pageCount() const { return static_cast<int>(impl_->pages.size()); }
// This refers to the live state, so later edits through it still reach the document. Assigning to
// the builder ends its validity.
PageTree& PdfBuilder::pageTree() { return impl_->pageTree; }
Resources& PdfBuilder::resources() { return impl_->resources; }

// The slot stays empty until a call passes this reference as `into`; if none does, the object is
// null in the finished file.
Ref PdfBuilder::newRef() {
    impl_->objects.emplace_back(std::monostate{});
    return Ref{static_cast<int>(impl_->objects.size())};
}

Ref PdfBuilder::font(const StandardFont& request, Ref into) { return store(*impl_, request, into); }
Ref PdfBuilder::font(const TrueTypeFont& request, Ref into) { return store(*impl_, request, into); }
Ref PdfBuilder::font(const NonEmbeddedFont& request, Ref into) { return store(*impl_, request, into); }
Ref PdfBuilder::font(const CidFont& request, Ref into) { return store(*impl_, request, into); }
Ref PdfBuilder::font(const Type3Font& request, Ref into) { return store(*impl_, request, into); }
Ref PdfBuilder::image(const Image& request, Ref into) { return store(*impl_, request, into); }
Ref PdfBuilder::form(const Form& request, Ref into) { return store(*impl_, request, into); }

// The text is only stored here. ObjectWriter parses it during the build, so a syntax error
// surfaces in bytes() and not in this call.
Ref PdfBuilder::object(std::string rawText, Ref into) {
    return store(*impl_, RawObject{std::move(rawText)}, into);
}

Ref PdfBuilder::stream(std::string rawDictionary, std::string data, Ref into) {
    return store(*impl_, RawStream{std::move(rawDictionary), std::move(data)}, into);
}

// Also registers the image in the document's resources, so pages and forms that use those can draw
// it by name.
Ref PdfBuilder::addImage(std::string name, const Image& request) {
    Ref r = image(request);
    resources().xobject(std::move(name), r);
    return r;
}

Ref PdfBuilder::addForm(std::string name, const Form& request) {
    Ref r = form(request);
    resources().xobject(std::move(name), r);
    return r;
}

// Replaces any outline set before, unlike destinations, threads and embedded files, which
// accumulate.
PdfBuilder& PdfBuilder::outlines(std::vector<OutlineItem> items, OutlineCycle cycle) {
    impl_->outlines = std::move(items);
    impl_->outlineCycle = cycle;
    return *this;
}

PdfBuilder& PdfBuilder::namedDestination(std::string name, Dest dest, bool inCatalogDests) {
    impl_->namedDests.push_back({std::move(name), std::move(dest), inCatalogDests});
    return *this;
}

PdfBuilder& PdfBuilder::thread(Thread thread) {
    impl_->threads.push_back(std::move(thread));
    return *this;
}

PdfBuilder& PdfBuilder::embeddedFile(EmbeddedFile file) {
    impl_->embeddedFiles.push_back(std::move(file));
    return *this;
}

PdfBuilder& PdfBuilder::embeddedFilesPerLeaf(int names) {
    impl_->embeddedFilesPerLeaf = names;
    return *this;
}

// Takes plain text and converts it to a PDF string; infoRaw() stores its value unconverted, so
// that must already be PDF syntax.
PdfBuilder& PdfBuilder::info(std::string key, std::string value) {
    return infoRaw(std::move(key), pdfTextString(value));
}

PdfBuilder& PdfBuilder::infoRaw(std::string key, std::string rawValue) {
    impl_->info.emplace_back(std::move(key), std::move(rawValue));
    return *this;
}

PdfBuilder& PdfBuilder::xmpMetadata(std::string xml) {
    impl_->xmp = std::move(xml);
    return *this;
}

PdfBuilder& PdfBuilder::catalog(std::string key, std::string rawValue) {
    // Entries are kept in call order, and a repeated key is not merged here.
    impl_->catalog.emplace_back(std::move(key), std::move(rawValue));
    return *this;
}

PdfBuilder& PdfBuilder::version(std::string version) {
    impl_->version = std::move(version);
    return *this;
}

PdfBuilder& PdfBuilder::compress(bool on) {
    impl_->compress = on;
    return *this;
}

PdfBuilder& PdfBuilder::objectStreams(bool on) {
    impl_->objectStreams = on;
    return *this;
}

PdfBuilder& PdfBuilder::encrypt(Encryption encryption) {
    impl_->encryption = std::move(encryption);
    return *this;
}

// Hooks accumulate in the order they were added.
PdfBuilder& PdfBuilder::onBuild(std::function<void(QPDF&)> hook) {
    impl_->hooks.push_back(std::move(hook));
    return *this;
}

std::string PdfBuilder::bytes() const {
    return DocumentWriter(*impl_).write();
}

std::filesystem::path PdfBuilder::write(const std::filesystem::path& file) const {
    // The document is built before the file is opened, so a failed build does not truncate an
    // existing file.
    std::string data = bytes();
    // Binary mode prevents newline translation, which would shift the byte offsets a PDF relies
    // on.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer, so the test below also catches an error that appears only when
    // the last bytes go out.
    out.close();
    if (!out)
        throw std::runtime_error("PdfBuilder: cannot write " + file.string());
    return file;
}

std::filesystem::path PdfBuilder::write(const TempDir& dir, std::string_view fileName) const {
    return write(dir.file(fileName));
}

} // namespace testsupport
