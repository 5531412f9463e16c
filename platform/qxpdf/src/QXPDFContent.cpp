/*
 * Reads content operators through a QXPDFContentReader and collects newly written content along
 * with the resources it names. The constructors point the reader at a page, a form or plain bytes,
 * and the getters report the reader's current state. For writing, setResource enters an object and
 * returns the name to use in the text given to append. Entries go to the form or page kept in
 * Writer, or to a pending dictionary when there is neither. makeBufferFromAppendedContent then
 * turns the written bytes into the reader's input.
 */
#include "qxpdf/QXPDFContent.h"

#include <map>
#include <utility>

#include "PdfUtil.h"
#include "QXPDFContentReader.h"
#include "QXPDFDocData.h"
#include "Resources.h"
#include "qxpdf/QXPDFPage.h"

namespace QXPDFNS {

using QXCommonNS::QXPtr;

namespace {
// Declared ahead because makeBufferFromAppendedContent needs both before their definitions further
// down.
bool owner(const QXPtr<QXPDFPage>& page, const QXPtr<QXPDFForm>& form, QPDFObjectHandle& handle, bool& isPage);
QPDFObjectHandle ownerResources(QPDFObjectHandle handle, bool isPage);
} // namespace

// State of the writing side, separate from the reader. The constructors set page or form, not
// both; with neither, setResource collects its entries in pending.
struct QXPDFContent::Writer {
    std::string appended;
    QXPtr<QXPDFPage> page;
    QXPtr<QXPDFForm> form;
    QPDFObjectHandle pending = QPDFObjectHandle::newDictionary();
    // The entry found for an indirect object, by resource type: written content names the same
    // font or graphics state over and over.
    std::map<std::pair<int, QPDFObjGen>, std::string> found;
};

QXPDFContent::QXPDFContent() : m_reader(std::make_unique<QXPDFContentReader>()), m_writer(std::make_unique<Writer>()) {}

// A null page leaves the reader without a setup and the writer without an owner, so resources then
// go to pending. The form constructor behaves the same way.
QXPDFContent::QXPDFContent(QXPDFPage* page) : QXPDFContent() {
    if (page) {
        // The caller's raw pointer says nothing about its lifetime, so a separate QXPDFPage over
        // the same handle is kept. Reader and writer share it.
        m_writer->page = QXPtr<QXPDFPage>(new QXPDFPage(page->getDocData(), page->getHandle(), page->getPageNumber()));
        QXPDFContentReader::Setup setup;
        setup.doc = page->getDocData();
        setup.page = m_writer->page;
        setup.resources = page->getResource() ? qpdfHandle(page->getResource()->getHandle()) : QPDFObjectHandle::newNull();
        m_reader->setup(std::move(setup));
    }
}

QXPDFContent::QXPDFContent(QXPDFForm* form) : QXPDFContent() {
    if (form) {
        m_writer->form = QXPtr<QXPDFForm>(new QXPDFForm(*form));
        QXPDFContentReader::Setup setup;
        setup.doc = form->getDocData();
        setup.form = m_writer->form;
        setup.resources = form->getResources() ? qpdfHandle(form->getResources()->getHandle()) : QPDFObjectHandle::newNull();
        m_reader->setup(std::move(setup));
    }
}

// The resources given here serve reading. No page or form is set, so setResource enters its
// objects in pending instead.
QXPDFContent::QXPDFContent(std::string bytes, QXPtr<QXPDFObject> resources) : QXPDFContent() {
    QXPDFContentReader::Setup setup;
    if (resources) {
        setup.doc = resources->getDocData();
        setup.resources = resources->getHandle();
    }
    setup.bytes = std::move(bytes);
    m_reader->setup(std::move(setup));
}

QXPDFContent::~QXPDFContent() = default;

QXPDFContentReader& QXPDFContent::reader() { return *m_reader; }

// An exception ends in null, so a loop over operators needs just that one test to stop.
QXPtr<QXPDFOperator> QXPDFContent::nextOperator(uint32_t mask) {
    try {
        return m_reader->next(mask);
    } catch (std::exception&) {
        return nullptr; // QPDF failures on damaged objects end the read
    }
}

const QXPtr<QXPDFGraphicState>& QXPDFContent::getGraphicState() const { return m_reader->graphicState(); }
const QXPDFTextState& QXPDFContent::getTextState() const { return m_reader->textState(); }
const std::vector<QXPDFPathSegment>& QXPDFContent::getPath() const { return m_reader->path(); }
int QXPDFContent::getOperatorNo() const { return m_reader->operatorNo(); }
bool QXPDFContent::hasError() const { return m_reader->damaged(); }
bool QXPDFContent::isAtEnd() const { return m_reader->atEnd(); }

// The reader's page is preferred; the writer's copy answers when the reader has none. getForm
// follows the same order.
QXPtr<QXPDFPage> QXPDFContent::getPage() const { return m_reader->page() ? m_reader->page() : m_writer->page; }
QXPtr<QXPDFForm> QXPDFContent::getForm() const { return m_reader->form() ? m_reader->form() : m_writer->form; }
QXPDFContent* QXPDFContent::getParent() const { return m_reader->parent(); }
int QXPDFContent::getFormDepth() const { return int(m_reader->formChain().size()); }

// Null unless the reader's current resources are a dictionary, so callers must check before using
// the result.
QXPtr<QXPDFObject> QXPDFContent::getResources() const {
    QPDFObjectHandle r = m_reader->resources();
    if (!util::isDict(r)) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(m_reader->doc(), r));
}

QXPtr<QXPDFFont> QXPDFContent::lookupFont(const QXPDFName& resourceName) const {
    try {
        return m_reader->lookupFont(resourceName.getText());
    } catch (std::exception&) {
        return nullptr;
    }
}

// Adds no separator other than the optional newline. With newline false the caller must space the
// tokens: "q" followed by "Q" would otherwise run together as "qQ".
void QXPDFContent::append(std::string_view text, bool newline) {
    m_writer->appended += text;
    if (newline) m_writer->appended += '\n';
}

void QXPDFContent::append(const QXPDFOperator& op, bool newline) {
    op.serialize(m_writer->appended);
    if (newline) m_writer->appended += '\n';
}

// Refers to the live buffer, so later append or clear calls change what the caller sees. Copy it
// to keep a snapshot.
const std::string& QXPDFContent::getAppendedContent() const { return m_writer->appended; }
void QXPDFContent::clearAppendedContent() { m_writer->appended.clear(); }

// Collects everything it needs from the reader before setup replaces the reader's state. The
// appended text is copied and stays, so a second call after more writing contains the earlier
// content too, unless it was cleared.
void QXPDFContent::makeBufferFromAppendedContent() {
    QXPDFContentReader::Setup setup;
    setup.doc = m_reader->doc();
    setup.page = m_reader->page();
    setup.form = m_reader->form();
    // Resources entered while writing are part of what the bytes use.
    QPDFObjectHandle handle;
    bool isPage = false;
    // Looks the resources up again at the owner, so that names entered by setResource since
    // construction can be resolved.
    if (owner(m_writer->page, m_writer->form, handle, isPage)) setup.resources = ownerResources(handle, isPage);
    else if (util::isDict(m_reader->resources())) setup.resources = m_reader->resources();
    else setup.resources = m_writer->pending;
    setup.bytes = m_writer->appended;
    m_reader->setup(std::move(setup));
}

namespace {

// Where resources of a written content go: the form's stream, else the page's dictionary.
bool owner(const QXPtr<QXPDFPage>& page, const QXPtr<QXPDFForm>& form, QPDFObjectHandle& handle, bool& isPage) {
    // A form counts as owner only if its handle is a stream, and it takes precedence over a page.
    // When neither fits, handle and isPage stay unchanged and the caller must go by the false
    // result.
    if (form && util::isStream(form->getHandle())) {
        handle = form->getHandle();
        isPage = false;
        return true;
    }
    if (page) {
        handle = page->getHandle();
        isPage = true;
        return true;
    }
    return false;
}

// A page may inherit Resources from a parent node of the page tree, whereas a form is asked for
// its own entry alone.
QPDFObjectHandle ownerResources(QPDFObjectHandle handle, bool isPage) {
    return isPage ? resources::inherited(handle, "Resources") : util::get(handle, "Resources");
}

} // namespace

// Returns the name the written content must use, which can differ from the proposed one. An
// exception gives an empty name, so check the result before writing an operator with it.
QXPDFName QXPDFContent::setResource(QXPDFResourceType type, const QXPDFName& proposed, const QXPDFObject& object) {
    QPDFObjectHandle handle;
    bool isPage = false;
    try {
        if (owner(m_writer->page, m_writer->form, handle, isPage)) {
            // An entry already holding the object is reused; only an indirect object may be
            // entered once more under a free name its caller asks for. Otherwise each written
            // element would add one entry.
            QPDFObjectHandle own = ownerResources(handle, isPage);
            // A direct object has no object number to identify it, so it bypasses the found map
            // and is searched for each time.
            const QPDFObjGen og = QPDFObjectHandle(object.getHandle()).getObjGen();
            std::string existing;
            auto cached = og.isIndirect() ? m_writer->found.find({int(type), og}) : m_writer->found.end();
            // A remembered name is a hint: the entry may have been replaced or removed since. It
            // counts only if it still refers to the same object; otherwise the dictionary is
            // searched again.
            if (cached != m_writer->found.end() &&
                util::get(util::get(own, resources::categoryKey(type)), cached->second).getObjGen() == og) {
                existing = cached->second;
            } else {
                existing = resources::findEntry(own, type, object.getHandle());
                // Only names that were found are remembered. One made by addEntry below gets into
                // the map on the next call, when the search meets it.
                if (og.isIndirect() && !existing.empty()) m_writer->found[{int(type), og}] = existing;
            }
            // With object 12 already entered as F1 and F2 proposed, F1 is returned if F2 is taken,
            // while a free F2 leads to a second entry. A direct object, number 0, keeps its first
            // name whatever is proposed.
            if (!existing.empty() &&
                (proposed.isEmpty() || existing == proposed.getText() || object.getObjectId().objectNumber == 0 ||
                 !util::get(util::get(own, resources::categoryKey(type)), proposed.getText()).isNull()))
                return QXPDFName(existing);
            // An entry added changes the document: its parse is handed to no other reader.
            markChanged(m_reader->doc());
            return QXPDFName(resources::addEntry(handle, isPage, type, proposed.getText(), object.getHandle()));
        }
        // No page or form: keep the entry for the caller.
        QPDFObjectHandle& pending = m_writer->pending;
        std::string key = resources::categoryKey(type);
        QPDFObjectHandle category = util::get(pending, key);
        if (!util::isDict(category)) {
            category = QPDFObjectHandle::newDictionary();
            // The new category is hooked into pending first; QPDF handles share their dictionary,
            // so the entry added to category below is visible there. QPDF keys need the leading
            // slash, which the util::get calls here leave out.
            pending.replaceKey("/" + key, category);
        }
        std::string existing = resources::findEntry(pending, type, object.getHandle());
        // Unlike the page and form case, an object already present keeps its name even if a free
        // one is proposed.
        if (!existing.empty()) return QXPDFName(existing);
        std::string name = proposed.getText();
        // An empty proposal, or one that already names a different object, is replaced by a
        // generated name so that no entry is overwritten.
        if (name.empty() || !util::get(category, name).isNull()) name = resources::newName(pending, type);
        category.replaceKey("/" + name, object.getHandle());
        return QXPDFName(name);
    } catch (std::exception&) {
        return QXPDFName();
    }
}

// Searches the same place setResource would write to, but adds nothing. An empty name means the
// object has no entry yet.
QXPDFName QXPDFContent::getResource(QXPDFResourceType type, const QXPDFObject& object) const {
    QPDFObjectHandle handle;
    bool isPage = false;
    if (owner(m_writer->page, m_writer->form, handle, isPage))
        return QXPDFName(resources::findEntry(ownerResources(handle, isPage), type, object.getHandle()));
    return QXPDFName(resources::findEntry(m_writer->pending, type, object.getHandle()));
}

QXPDFName QXPDFContent::getResourceCS(const QXPDFObject& param, const QXPDFName& proposed) const {
    (void)proposed; // the name already in use wins
    return getResource(QXPDFResourceColorSpace, param);
}

QXPDFName QXPDFContent::setResourceCS(const QXPDFObject& param, const QXPDFName& proposed) {
    return setResource(QXPDFResourceColorSpace, proposed, param);
}

QXPDFName QXPDFContent::setResourceGS(const QXPDFObject& extGState, const QXPDFName& proposed) {
    return setResource(QXPDFResourceExtGState, proposed, extGState);
}

QXPDFName QXPDFContent::setResourceForm(const QXPDFForm& form, const QXPDFName& proposed) {
    return setResource(QXPDFResourceForm, proposed, QXPDFObject(form.getDocData(), form.getHandle()));
}

QXPDFName QXPDFContent::setResourceImage(const QXPDFObject& image, const QXPDFName& proposed) {
    return setResource(QXPDFResourceImage, proposed, image);
}

// A font without a dictionary cannot be a resource and gives an empty name, here and in
// setResourceFont.
QXPDFName QXPDFContent::getResourceFont(const QXPDFFont& font) const {
    auto dict = font.getDictionary();
    return dict ? getResource(QXPDFResourceFont, *dict) : QXPDFName();
}

QXPDFName QXPDFContent::setResourceFont(const QXPDFFont& font, const QXPDFName& proposed) {
    auto dict = font.getDictionary();
    return dict ? setResource(QXPDFResourceFont, proposed, *dict) : QXPDFName();
}

// Holds what setResource entered while there was no page or form, and is an empty dictionary
// otherwise. The caller must put these entries into the resources that go with the written bytes,
// or their names will not resolve.
QXPtr<QXPDFObject> QXPDFContent::getPendingResources() const {
    return QXPtr<QXPDFObject>(new QXPDFObject(m_reader->doc(), m_writer->pending));
}

} // namespace QXPDFNS
