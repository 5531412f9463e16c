/*
 * Gives access to a page's boxes, rotation, resources and content streams, and to form XObjects.
 * Reading gathers the decoded bytes, resources and starting graphics state into a setup that is
 * handed to a content reader; nested forms also inherit their parent's state, budget and chain of
 * open forms. Writing turns a content object back into bytes and stores them in the document,
 * marking it changed first. Failures are mostly turned into a default value or false, while
 * incomplete stream data is still used and flagged as damaged.
 */
#include "qxpdf/QXPDFPage.h"

#include <algorithm>

#include "PdfUtil.h"
#include "QXPDFContentReader.h"
#include "QXPDFDocData.h"
#include "Resources.h"
#include "qxpdf/QXPDF.h"

namespace QXPDFNS {

using QXCommonNS::QXPtr;
using QXCommonNS::QXTransMatrix;

namespace {

// Entries of a Contents array beyond this count are not read.
constexpr int kMaxContentStreams = 10000;

// Decodes a content stream and appends it; false when nothing usable came out.
void appendStream(QPDFObjectHandle stream, std::string& out, bool& damaged, QXPDFDocData* doc) {
    std::string data;
    bool complete = false;
    // The limit covers all streams of a page together, so each one gets what the earlier ones
    // left. The comparison comes before the subtraction because the newline added after a stream
    // can carry the size past the limit, and an unsigned difference would wrap to a huge number.
    size_t room = util::kMaxContentStreamBytes > out.size() ? util::kMaxContentStreamBytes - out.size() : 0;
    if (room == 0) {
        damaged = true;
        return;
    }
    // A failed or cut-off stream sets the flag, but whatever was decoded is still appended, so a
    // partly broken page shows what it can.
    if (!util::streamData(stream, data, room, qpdf_dl_specialized, &complete)) damaged = true;
    if (!complete) damaged = true;
    if (doc) doc->drainWarnings();
    out += data;
    out += '\n'; // streams join at token boundaries
}

// Expects boxes whose first corner is the lower one. A (0, 0, 700, 800) against b (0, 0, 612, 792)
// gives (0, 0, 612, 792). The result is not symmetric: without overlap it is a, so the box to be
// clipped has to come first.
QXPDFRect intersect(const QXPDFRect& a, const QXPDFRect& b) {
    QXPDFRect r(std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1));
    if (r.x1 < r.x0 || r.y1 < r.y0) return a; // no overlap: keep the box as it is
    return r;
}

QXPtr<QXPDFContent> makeContent(QXPDFContentReader::Setup setup) {
    QXPtr<QXPDFContent> content(new QXPDFContent());
    content->reader().setup(std::move(setup));
    return content;
}

// Prepares the content of a form, either nested in a parent's content or standing alone. Null
// means there is no form, the budget is used up, nesting is too deep or the form is already open
// further up.
QXPtr<QXPDFContent> formContent(const std::shared_ptr<QXPDFDocData>& doc, QXPDFForm* form, QXPDFContent* parent,
                                QXPtr<QXPDFPage> page, QPDFObjectHandle fallbackResources) {
    if (!form) return nullptr;
    QPDFObjGen og = util::objGen(form->getHandle());
    std::vector<QPDFObjGen> chain;
    QXPtr<QXPDFGraphicState> state;
    std::shared_ptr<QXPDFContentReader::Budget> budget;
    if (parent) {
        budget = parent->reader().budget();
        // The budget object is shared by pointer, so all forms nested below one content draw on
        // the same amount.
        if (budget && (budget->operators <= 0 || budget->bytes <= 0)) return nullptr;
        chain = parent->reader().formChain();
        if (int(chain.size()) >= QXPDF_MAX_FORM_DEPTH) return nullptr;
        // Stops a form from drawing itself: if A draws B and B draws A, the chain is A, B when A
        // turns up again. Direct objects have no identity to compare, so for them the depth limit
        // above is what ends a loop.
        if (og.isIndirect() && std::find(chain.begin(), chain.end(), og) != chain.end()) return nullptr;
        // The state is cloned so that changes made inside the form do not reach the parent.
        state = parent->getGraphicState()->clone();
        // Inside a parent, its resources replace the fallback that was passed in, because the
        // nearest enclosing content comes first.
        fallbackResources = parent->reader().resources();
    } else {
        state = QXPtr<QXPDFGraphicState>(new QXPDFGraphicState());
    }
    chain.push_back(og);
    // The form's matrix is applied first and then the matrix in force where the form is drawn, so
    // form coordinates land in the parent's space.
    state->setCTM(form->getMatrix() * state->getCTM());
    QXPDFContentReader::Setup setup;
    setup.doc = doc;
    setup.page = std::move(page);
    setup.form = QXPtr<QXPDFForm>(new QXPDFForm(*form));
    setup.parent = parent;
    setup.formChain = std::move(chain);
    setup.initialState = state;
    setup.budget = budget;
    QPDFObjectHandle res = util::get(form->getHandle(), "Resources");
    // Older documents leave Resources out of a form and expect the surrounding ones to be used.
    setup.resources = util::isDict(res) ? res : fallbackResources;
    bool complete = false;
    if (!util::streamData(form->getHandle(), setup.bytes, util::kMaxContentStreamBytes, qpdf_dl_specialized, &complete))
        setup.damaged = true;
    if (!complete) setup.damaged = true;
    if (doc) doc->drainWarnings();
    if (budget) {
        // Charged after decoding, so the balance can go below zero: 100 bytes left and a form of
        // 300 leaves -200, and the next form is refused by the check on entry. The fixed cost per
        // form also limits long runs of tiny or empty ones.
        budget->bytes -= static_cast<long long>(setup.bytes.size());
        budget->operators -= QXPDFContentReader::Budget::kFormEntryCost;
    }
    return makeContent(std::move(setup));
}

} // namespace

// ---- QXPDFPage ---------------------------------------------------------------------------

QXPDFPage::QXPDFPage(std::shared_ptr<QXPDFDocData> doc, QXPDFHandle page, int pageNumber)
    : m_doc(std::move(doc)), m_page(std::move(page)), m_pageNumber(pageNumber) {}

QXPDFPage::~QXPDFPage() = default;

QXPDFObjectIdPair QXPDFPage::getObjectId() const {
    QPDFObjGen og = util::objGen(m_page);
    return QXPDFObjectIdPair(og.getObj(), og.getGen());
}

QXPtr<QXPDFObject> QXPDFPage::getQXPDFObject() const { return QXPtr<QXPDFObject>(new QXPDFObject(m_doc, m_page)); }

// Rotation can be inherited from the page tree. The value is returned as stored, neither reduced
// to one turn nor checked to be a multiple of 90, so 450 stays 450.
int QXPDFPage::getRotate() const {
    QPDFObjectHandle r = resources::inherited(m_page, "Rotate");
    try {
        if (!r.isInteger()) return 0;
        long long v = r.getIntValue();
        // The range check comes before the cast so that a huge number does not get mangled when it
        // is narrowed to int.
        return v > 100000 || v < -100000 ? 0 : int(v);
    } catch (std::exception&) {
        return 0;
    }
}

bool QXPDFPage::getMediaBox(QXPDFRect& out) const {
    if (resources::inheritedRect(m_page, "MediaBox", out)) return true;
    // The default is US Letter in points. The false result tells the caller that the size is
    // assumed and not read from the document.
    out = QXPDFRect(0, 0, 612, 792);
    return false;
}

QXPDFRect QXPDFPage::getMediaBox() const {
    QXPDFRect r;
    getMediaBox(r);
    return r;
}

bool QXPDFPage::getCropBox(QXPDFRect& out, bool useDefault) const {
    QXPDFRect media = getMediaBox();
    QXPDFRect r;
    // The crop box is clipped to the media box, or left as it is when the two do not overlap at
    // all.
    if (resources::inheritedRect(m_page, "CropBox", r)) {
        out = intersect(r, media);
        return true;
    }
    // Without a default, out is left untouched, so the caller must check the result before using
    // it.
    if (!useDefault) return false;
    out = media;
    return true;
}

namespace {
// Bleed, trim and art boxes are not inheritable in PDF, so they are read from the page dictionary
// itself. When one is missing the crop box takes its place, and that in turn falls back to the
// media box.
bool leafBox(const QXPDFPage& page, QPDFObjectHandle pageDict, const char* key, QXPDFRect& out, bool useDefault) {
    QXPDFRect r;
    if (util::rect(util::get(pageDict, key), r) && !r.isEmpty()) {
        r.normalize();
        out = intersect(r, page.getMediaBox());
        return true;
    }
    if (!useDefault) return false;
    return page.getCropBox(out, true);
}
} // namespace

bool QXPDFPage::getBleedBox(QXPDFRect& out, bool useDefault) const { return leafBox(*this, m_page, "BleedBox", out, useDefault); }
bool QXPDFPage::getTrimBox(QXPDFRect& out, bool useDefault) const { return leafBox(*this, m_page, "TrimBox", out, useDefault); }
bool QXPDFPage::getArtBox(QXPDFRect& out, bool useDefault) const { return leafBox(*this, m_page, "ArtBox", out, useDefault); }

QXPtr<QXPDFContent> QXPDFPage::beginContent() {
    QXPDFContentReader::Setup setup;
    setup.doc = m_doc;
    // A separate page object with the same handle is stored, so the content does not depend on how
    // long this one lives.
    setup.page = QXPtr<QXPDFPage>(new QXPDFPage(m_doc, m_page, m_pageNumber));
    setup.resources = resources::inherited(m_page, "Resources");
    QPDFObjectHandle contents = util::get(m_page, "Contents");
    bool damaged = false;
    // Contents may be one stream or an array of streams that count as a single program. A page
    // with neither gives empty content and is not marked as damaged.
    if (util::isStream(contents)) {
        appendStream(contents, setup.bytes, damaged, m_doc.get());
    } else if (util::isArray(contents)) {
        int n = std::min(util::arraySize(contents), kMaxContentStreams);
        for (int i = 0; i < n; ++i) {
            QPDFObjectHandle s = util::at(contents, i);
            if (util::isStream(s)) appendStream(s, setup.bytes, damaged, m_doc.get());
            else damaged = true;
        }
    }
    setup.damaged = damaged;
    return makeContent(std::move(setup));
}

// The page's resources passed here are used only when there is no parent and the form has none of
// its own.
QXPtr<QXPDFContent> QXPDFPage::beginContent(QXPDFForm* form, QXPDFContent* parent) {
    return formContent(m_doc, form, parent, QXPtr<QXPDFPage>(new QXPDFPage(m_doc, m_page, m_pageNumber)),
                       resources::inherited(m_page, "Resources"));
}

QXPtr<QXPDFObject> QXPDFPage::getResource() const {
    QPDFObjectHandle r = resources::inherited(m_page, "Resources");
    if (!util::isDict(r)) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(m_doc, r));
}

QXPtr<QXPDFObject> QXPDFPage::lookupDictionary(const QXPDFObject& dict, const QXPDFName& key) const {
    return dict.getKey(key);
}

QXPDFName QXPDFPage::getNewResourceName(ResourceType type) const {
    return QXPDFName(resources::newName(resources::inherited(m_page, "Resources"), type));
}

namespace {
// Creates the stream but does not attach it to anything; the callers do that. The document is
// marked changed before the attempt, so it counts as changed even when false is returned.
bool newContentStream(const std::shared_ptr<QXPDFDocData>& doc, QXPDFContent* content, QPDFObjectHandle& stream) {
    if (!doc || !content) return false;
    doc->markChanged();
    try {
        stream = doc->qpdf().newStream(content->getAppendedContent());
        return true;
    } catch (std::exception&) {
        return false;
    }
}
} // namespace

// Replaces the whole page content. Streams that were there before are no longer referenced by this
// page.
bool QXPDFPage::setContent(QXPDFContent* content) {
    QPDFObjectHandle stream;
    if (!newContentStream(m_doc, content, stream)) return false;
    try {
        qpdfHandle(m_page).replaceKey("/Contents", stream);
        return true;
    } catch (std::exception&) {
        return false;
    }
}

bool QXPDFPage::insertContent(QXPDFContent* content, int position) {
    QPDFObjectHandle stream;
    if (!newContentStream(m_doc, content, stream)) return false;
    try {
        QPDFObjectHandle contents = util::get(m_page, "Contents");
        // Collects the existing streams in a new array and leaves the old one unmodified. A single
        // stream becomes the first item, so both layouts are handled alike from here on.
        QPDFObjectHandle array = QPDFObjectHandle::newArray();
        if (util::isStream(contents)) {
            array.appendItem(contents);
        } else if (util::isArray(contents)) {
            for (int i = 0; i < util::arraySize(contents); ++i) array.appendItem(util::at(contents, i));
        }
        int n = array.getArrayNItems();
        // A position out of range means the end. With three streams, position 1 puts the new one
        // second, while -1 or 7 makes it the fourth.
        if (position < 0 || position > n) position = n;
        array.insertItem(position, stream);
        qpdfHandle(m_page).replaceKey("/Contents", array);
        return true;
    } catch (std::exception&) {
        return false;
    }
}

// ---- QXPDFForm ---------------------------------------------------------------------------

QXPDFForm::QXPDFForm(const QXPDFObject& stream) : m_doc(stream.getDocData()), m_stream(stream.getHandle()) {}

// Creates an empty form in the document. Its bounding box has no area and clips everything away,
// so setBBox has to be called before anything drawn in it can show.
QXPDFForm::QXPDFForm(QXPDF& doc) : m_doc(doc.getDocData()) {
    if (!m_doc) {
        m_stream = QPDFObjectHandle::newNull();
        return;
    }
    m_doc->markChanged();
    try {
        m_stream = m_doc->qpdf().newStream(std::string());
        QPDFObjectHandle d = qpdfHandle(m_stream).getDict();
        d.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        d.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        d.replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, 0, 0)));
    } catch (std::exception&) {
        // On failure, even after the stream was created, the handle becomes null, and isForm then
        // answers false.
        m_stream = QPDFObjectHandle::newNull();
    }
}

QXPDFForm::~QXPDFForm() = default;

// Looks at the Subtype alone, so a form without a Type entry is accepted too.
bool QXPDFForm::isForm() const { return util::isStream(m_stream) && util::isName(util::get(m_stream, "Subtype"), "Form"); }

QXPDFObjectIdPair QXPDFForm::getObjectId() const {
    QPDFObjGen og = util::objGen(m_stream);
    return QXPDFObjectIdPair(og.getObj(), og.getGen());
}

QXPtr<QXPDFObject> QXPDFForm::getQXPDFObject() const { return QXPtr<QXPDFObject>(new QXPDFObject(m_doc, m_stream)); }

// Decodes the stream just to learn whether it comes out whole; the data is thrown away and a later
// beginContent decodes it again.
bool QXPDFForm::retrieve() {
    std::string data;
    bool complete = false;
    util::streamData(m_stream, data, util::kMaxContentStreamBytes, qpdf_dl_specialized, &complete);
    return complete;
}

QXTransMatrix QXPDFForm::getMatrix() const {
    QXTransMatrix m;
    // A fresh matrix is returned on failure, so nothing depends on what the failed read left in m.
    if (!util::matrix(util::get(m_stream, "Matrix"), m)) return QXTransMatrix();
    return m;
}

// An error while writing is not reported, here and in setBBox and setResources, so a caller who
// needs to know has to read the value back.
void QXPDFForm::setMatrix(const QXTransMatrix& m) {
    markChanged(m_doc);
    try {
        qpdfHandle(m_stream).getDict().replaceKey("/Matrix", QPDFObjectHandle::newArray(QPDFObjectHandle::Matrix(m.a, m.b, m.c, m.d, m.e, m.f)));
    } catch (std::exception&) {
    }
}

QXPDFRect QXPDFForm::getBBox() const {
    QXPDFRect r;
    util::rect(util::get(m_stream, "BBox"), r);
    return r;
}

void QXPDFForm::setBBox(const QXPDFRect& box) {
    markChanged(m_doc);
    try {
        qpdfHandle(m_stream).getDict().replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(box.x0, box.y0, box.x1, box.y1)));
    } catch (std::exception&) {
    }
}

QXPtr<QXPDFObject> QXPDFForm::getResources() const {
    QPDFObjectHandle r = util::get(m_stream, "Resources");
    if (!util::isDict(r)) return nullptr;
    return QXPtr<QXPDFObject>(new QXPDFObject(m_doc, r));
}

void QXPDFForm::setResources(const QXPDFObject& resources) {
    markChanged(m_doc);
    try {
        qpdfHandle(m_stream).getDict().replaceKey("/Resources", resources.getHandle());
    } catch (std::exception&) {
    }
}

QXPtr<QXPDFObject> QXPDFForm::lookupDictionary(const QXPDFObject& dict, const QXPDFName& key) const {
    return dict.getKey(key);
}

QXPDFName QXPDFForm::getNewResourceName(QXPDFResourceType type) const {
    return QXPDFName(resources::newName(util::get(m_stream, "Resources"), type));
}

// Reads the form on its own: no parent, no page, a new graphics state and no fallback resources.
QXPtr<QXPDFContent> QXPDFForm::beginContent() {
    return formContent(m_doc, this, nullptr, nullptr, QPDFObjectHandle::newNull());
}

bool QXPDFForm::setContent(QXPDFContent* content) {
    if (!content || !util::isStream(m_stream)) return false;
    markChanged(m_doc);
    try {
        // The null filter and decode parameters tell qpdf that the new bytes are not encoded;
        // leaving the old filter in place would make readers decode plain data.
        qpdfHandle(m_stream).replaceStreamData(content->getAppendedContent(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        return true;
    } catch (std::exception&) {
        return false;
    }
}

} // namespace QXPDFNS
