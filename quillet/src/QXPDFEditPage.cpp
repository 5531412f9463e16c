/*
 * Connects a page with its editable content: it parses the page's content into elements, writes
 * edited content back, and counts the uses of image and form resource names. Every parse goes
 * through parseContent and every write of edited content through writeForPage, and both tie the
 * content to this page first. Contents that are already in serialized form can be set or appended
 * directly.
 */
#include "quillet/QXPDFEditPage.h"

#include "QXPDFEditContentImpl.h"
#include "QXPDFEditPageImpl.h"
#include "XObjectEntries.h"

namespace QXPDFEditNS {

using QXCommonNS::QXName;
using QXCommonNS::QXPtr;
using QXPDFNS::QXPDF;
using QXPDFNS::QXPDFContent;
using QXPDFNS::QXPDFPage;

QXPDFEditPage::QXPDFEditPage(QXPtr<QXPDFPage> page) : m_impl(new QXPDFEditPageImpl()) {
    m_impl->page = std::move(page);
}

QXPDFEditPage::QXPDFEditPage(QXPtr<QXPDF> document, QXPtr<QXPDFPage> page) : m_impl(new QXPDFEditPageImpl()) {
    m_impl->document = std::move(document);
    m_impl->page = std::move(page);
}

QXPDFEditPage::~QXPDFEditPage() { delete m_impl; }

QXPDFPage* QXPDFEditPage::getQXPDFPage() const { return m_impl->page.get(); }

namespace {

// Returns null both for a missing content and for a failed parse, so a caller never receives a
// half-read one.
QXPtr<QXPDFEditContent> parseContent(QXPDFEditPageImpl* page, QXPtr<QXPDFContent> pdfContent, unsigned flags,
                                     QXPDFEditElementCallback elementCallback, void* elementData,
                                     QXPDFEditOperatorCallback operatorCallback, void* operatorData) {
    if (!pdfContent) return nullptr;
    // A content built by appending text is read from that text.
    if (!pdfContent->getAppendedContent().empty()) pdfContent->makeBufferFromAppendedContent();
    QXPtr<QXPDFEditContent> content(new QXPDFEditContent(pdfContent));
    QXPDFEditContentImpl* impl = content->getImpl();
    impl->kind = QXPDFEditContentImpl::KindPage;
    impl->page = page;
    // The page and the callbacks have to be in place before parse runs, because the callbacks are
    // meant to be called for what it reads.
    impl->setCallbacks(elementCallback, elementData, operatorCallback, operatorData);
    if (!impl->parse(flags)) return nullptr;
    return content;
}

} // namespace

QXPtr<QXPDFEditContent> QXPDFEditPage::getContent(unsigned flags) {
    if (!m_impl->page) return nullptr;
    return parseContent(m_impl, m_impl->page->beginContent(), flags, nullptr, nullptr, nullptr, nullptr);
}

QXPtr<QXPDFEditContent> QXPDFEditPage::getContent(QXPtr<QXPDFContent> content, unsigned flags) {
    return parseContent(m_impl, std::move(content), flags, nullptr, nullptr, nullptr, nullptr);
}

QXPtr<QXPDFEditContent> QXPDFEditPage::enumElements(QXPDFEditElementCallback elementCallback, void* elementData,
                                                    QXPDFEditOperatorCallback operatorCallback, void* operatorData) {
    if (!m_impl->page) return nullptr;
    // Enumeration passes a mask with all bits set, where getContent leaves the flags to its
    // caller.
    return parseContent(m_impl, m_impl->page->beginContent(), 0xFFFFFFFFu, elementCallback, elementData,
                        operatorCallback, operatorData);
}

QXPtr<QXPDFEditContent> QXPDFEditPage::enumElements(QXPtr<QXPDFContent> content,
                                                    QXPDFEditElementCallback elementCallback, void* elementData,
                                                    QXPDFEditOperatorCallback operatorCallback, void* operatorData) {
    return parseContent(m_impl, std::move(content), 0xFFFFFFFFu, elementCallback, elementData, operatorCallback,
                        operatorData);
}

namespace {

// Ties the content to this page before serializing it, even if it was read elsewhere, and the tie
// remains afterwards. Null means there was nothing to write or no page to write for.
QXPtr<QXPDFContent> writeForPage(QXPDFEditPageImpl* page, QXPDFEditContent* content) {
    if (!content || !page->page) return nullptr;
    QXPDFEditContentImpl* impl = content->getImpl();
    impl->kind = QXPDFEditContentImpl::KindPage;
    impl->page = page;
    return impl->createQXPDFContent();
}

} // namespace

void QXPDFEditPage::setContent(QXPDFEditContent* content) {
    // The page is changed only after serialization has produced a result; on null its present
    // content stays.
    if (auto written = writeForPage(m_impl, content)) m_impl->page->setContent(written.get());
}

void QXPDFEditPage::appendContent(QXPDFEditContent* content) {
    if (auto written = writeForPage(m_impl, content)) m_impl->page->insertContent(written.get(), -1);
}

void QXPDFEditPage::setQXPDFContent(QXPDFContent* content) {
    if (content && m_impl->page) m_impl->page->setContent(content);
}

void QXPDFEditPage::appendQXPDFContent(QXPDFContent* content) {
    if (content && m_impl->page) m_impl->page->insertContent(content, -1);
}

int QXPDFEditPage::getRotate() const {
    if (!m_impl->page) return 0;
    // Folded into 0..359 whatever the stored value (-450 is 270).
    const int r = m_impl->page->getRotate() % 360;
    // The remainder keeps the sign of the stored value in C++: -450 % 360 is -90, and adding 360
    // gives 270.
    return r < 0 ? r + 360 : r;
}

// A name seen for the first time starts from zero in the map, so its first use makes the count 1.
void QXPDFEditPageImpl::addImageResource(const QXName& name) { ++imageCounts[name]; }
void QXPDFEditPageImpl::addFormResource(const QXName& name) { ++formCounts[name]; }
void QXPDFEditPageImpl::releaseImageResource(const QXName& name) { release(imageCounts, name); }
void QXPDFEditPageImpl::releaseFormResource(const QXName& name) { release(formCounts, name); }

// Takes back one counted use and removes the page's XObject entry when none is left. A name that
// was never counted is left alone, since nothing here shows that its entry is free to go.
void QXPDFEditPageImpl::release(std::map<QXName, int>& counts, const QXName& name) {
    auto it = counts.find(name);
    if (it == counts.end()) return;
    // With a count of 2, the first release leaves 1 and stops here; the second reaches 0 and goes
    // on to erase the entry.
    if (--it->second > 0) return;
    if (!page) return;
    XObjectEntries::erase(page->getHandle(), true, QXPDFNS::QXPDFName::fromQXName(name).getText());
}

} // namespace QXPDFEditNS
