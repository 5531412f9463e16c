#include "DocumentSource.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <sstream>

#include <gio/gio.h>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "qximage/ColorTransformMemo.h"
#include "qxpdf/QXPDFLib.h"
#include "qxpdf/QXPDFQPDF.h"

namespace QXRenderNS {

namespace {

void releaseBytes(gpointer data) { delete static_cast<std::shared_ptr<const std::string>*>(data); }

bool isLargeSize(long long width, long long height) {
    return width > 0 && height > 0 && double(width) * double(height) > double(kBoundFloor);
}

bool isDelimiter(char c) { return std::isspace(static_cast<unsigned char>(c)) || std::strchr("()<>[]{}/%", c); }

// Whether content bytes hold an inline image ("BI /W 20000 /H 20000 ... ID") of more than
// kBoundFloor pixels. A "BI" inside other data only sends the page to the full walk.
bool hasLargeInlineImage(const std::string& content) {
    for (size_t at = content.find("BI"); at != std::string::npos; at = content.find("BI", at + 2)) {
        if ((at > 0 && !isDelimiter(content[at - 1])) || at + 2 >= content.size() || !isDelimiter(content[at + 2]))
            continue;
        const size_t end = content.find("ID", at + 2);
        std::istringstream dict(content.substr(at + 2, std::min(end, at + 1024) - at - 2));
        long long width = 0, height = 0;
        for (std::string key; dict >> key;) {
            if (key == "/W" || key == "/Width") dict >> width;
            else if (key == "/H" || key == "/Height") dict >> height;
            if (!dict) break;
        }
        if (isLargeSize(width, height)) return true;
    }
    return false;
}

} // namespace

DocumentSource::~DocumentSource() {
    // poppler's documents (and a page of theirs) go before the bytes they read.
    m_lastPage.reset();
    m_bounded.page.reset();
    m_filtered.clear();
    m_doc.reset();
    m_gbytes.reset();
}

PopplerDocPtr DocumentSource::openPoppler(const std::shared_ptr<const std::string>& bytes, GBytesPtr& gbytes,
                                          const std::string& password) {
    // The GBytes keeps the bytes alive for poppler, however long it holds them.
    gbytes.reset(g_bytes_new_with_free_func(bytes->data(), bytes->size(), releaseBytes,
                                            new std::shared_ptr<const std::string>(bytes)));
    // Read through a memory stream: poppler's own reader of bytes crashes on a wrong password.
    std::unique_ptr<GInputStream, GObjectUnref> stream(g_memory_input_stream_new_from_bytes(gbytes.get()));
    GError* error = nullptr;
    PopplerDocument* doc = poppler_document_new_from_stream(stream.get(), goffset(bytes->size()),
                                                            password.empty() ? nullptr : password.c_str(), nullptr, &error);
    if (error) g_error_free(error);
    return PopplerDocPtr(doc);
}

bool DocumentSource::open(std::shared_ptr<const std::string> bytes, const std::u16string& password,
                          std::shared_ptr<SharedReading> parsed) {
    if (!bytes || bytes->size() > kMaxBytes) return false;
    // Poppler converts ICC-based pictures pixel by pixel through unoptimised transforms.
    QXImageNS::RememberColorTransforms();
    m_bytes = std::move(bytes);
    m_source = std::move(parsed);
    m_password = QXToolkitNS::PtlParamString(password);
    std::string pw = m_password.toUTF8();
    if (!m_source || !m_source->popplerRefuses()) m_doc = openPoppler(m_bytes, m_gbytes, pw);
    for (char& c : pw) c = 0;
    if (m_doc) return true;
    // What Poppler cannot read as a whole the toolkit may: each page is then drawn from a copy.
    SharedReading* source = toolkitSource();
    if (!source) return false;
    source->setPopplerRefuses();
    try {
        m_copiedPages = source->use([](QXToolkitNS::PtlPDFDocument& doc) { return doc.getPages().getCount(); });
    } catch (const std::exception&) {
        m_copiedPages = 0;
    }
    return m_copiedPages > 0;
}

int DocumentSource::pageCount() const { return m_doc ? poppler_document_get_n_pages(m_doc.get()) : m_copiedPages; }

SharedReading* DocumentSource::toolkitSource() {
    if (!m_source && !m_sourceFailed) {
        try {
            auto doc = std::make_shared<QXToolkitNS::PtlPDFDocument>();
            doc->setPassword(m_password);
            doc->load(m_bytes);
            m_source = std::make_shared<SharedReading>(std::move(doc));
        } catch (const QXToolkitNS::PtlException&) {
            m_sourceFailed = true;
        }
    }
    return m_source.get();
}

int DocumentSource::ownRotation(int pageNo) {
    auto it = m_ownRotation.find(pageNo);
    if (it != m_ownRotation.end()) return it->second;
    int rotation = 0;
    if (SharedReading* source = toolkitSource()) {
        try {
            rotation = source->use([pageNo](QXToolkitNS::PtlPDFDocument& doc) {
                return doc.getPages().get(pageNo - 1).getRotateNative();
            });
        } catch (const QXToolkitNS::PtlException&) {
        }
    }
    m_ownRotation[pageNo] = rotation;
    return rotation;
}

long long DocumentSource::picturePixels(int pageNo) {
    SharedReading* source = toolkitSource();
    if (!source) return 0;
    try {
        return source->use([pageNo](QXToolkitNS::PtlPDFDocument& doc) {
            long long pixels = 0;
            QPDFPageObjectHelper page(doc.getPages().get(pageNo - 1).getObject());
            for (auto& [name, image] : page.getImages()) {
                QPDFObjectHandle dict = image.getDict();
                QPDFObjectHandle width = dict.getKey("/Width"), height = dict.getKey("/Height");
                if (width.isInteger() && height.isInteger() && width.getIntValue() > 0 && height.getIntValue() > 0)
                    pixels += std::min<long long>(width.getIntValue(), 1 << 20) * std::min<long long>(height.getIntValue(), 1 << 20);
            }
            return pixels;
        });
    } catch (const std::exception&) {
        return 0;
    }
}

CairoLeaks DocumentSource::leaksOf(int pageNo) {
    if (auto it = m_leaks.find(pageNo); it != m_leaks.end()) return it->second;
    CairoLeaks leaks;
    if (SharedReading* source = toolkitSource()) {
        try {
            leaks = source->use([pageNo](QXToolkitNS::PtlPDFDocument& doc) {
                return cairoLeaksOf(doc.getPages().get(pageNo - 1).getObject());
            });
        } catch (const std::exception&) {
        }
    }
    // The layers a copy would lose matter more than the memory, or than annotations past those
    // looked at.
    if (leaks.any() && hasLayers()) leaks = CairoLeaks{};
    return m_leaks[pageNo] = leaks;
}

bool DocumentSource::hasLayers() {
    // Without Poppler's reading of the document every page is a copy anyway.
    if (!m_doc) return false;
    if (m_hasLayers < 0) {
        PopplerLayersIter* layers = poppler_layers_iter_new(m_doc.get());
        m_hasLayers = layers != nullptr;
        if (layers) poppler_layers_iter_free(layers);
    }
    return m_hasLayers != 0;
}

bool DocumentSource::rewrittenCopy(int pageNo, const std::function<bool(QXPDFNS::QXPDF&)>& rewrite, std::string& out) {
    SharedReading* source = toolkitSource();
    if (!source) return false;
    try {
        std::string onePage;
        source->use([&](QXToolkitNS::PtlPDFDocument& doc) {
            // The copy reads the document's objects until it is written and gone.
            QXToolkitNS::PtlPDFDocument one;
            one.getPages().append(doc.getPages().get(pageNo - 1), QXToolkitNS::PTL_APPEND_ALLOW_SIGNED);
            QXToolkitNS::PtlMemoryOutput output(onePage);
            one.save(output);
        });
        QXCommonNS::QXPtr<QXPDFNS::QXPDF> pdf(new QXPDFNS::QXPDF());
        if (pdf->beginMemory(onePage.data(), onePage.size()) != 0 || !rewrite(*pdf)) return false;
        std::ostringstream rewritten;
        if (pdf->output(rewritten) != 0) return false;
        out = rewritten.str();
        return true;
    } catch (const QXToolkitNS::PtlException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

PopplerDocument* DocumentSource::filtered(int pageNo, const HideRules& rules) {
    const std::pair<int, int> key{pageNo, rules.key()};
    if (auto it = m_filtered.find(key); it != m_filtered.end()) return it->second.doc.get();
    auto copy = std::make_shared<std::string>();
    const bool leaks = leaksOf(pageNo).any();
    const auto rewrite = [&rules, leaks](QXPDFNS::QXPDF& pdf) {
        if (rules.any() && !filterFirstPage(pdf, rules)) return false;
        return !leaks || drawWithoutCairoLeaks(*QXPDFNS::qpdfOf(pdf));
    };
    if (!rewrittenCopy(pageNo, rewrite, *copy)) return nullptr;
    Filtered f;
    f.bytes = copy;
    f.doc = openPoppler(copy, f.gbytes, std::string());
    if (!f.doc) return nullptr;
    if (m_filteredOrder.size() >= kMaxFilteredPages) {
        m_filtered.erase(m_filteredOrder.front());
        m_filteredOrder.pop_front();
    }
    m_filteredOrder.push_back(key);
    return (m_filtered[key] = std::move(f)).doc.get();
}

PopplerPagePtr DocumentSource::pageShowing(int pageNo, const UserRect& keep) {
    if (pageNo < 1 || pageNo > pageCount()) return nullptr;
    // Optional content is the document's: a copy of the page alone would show all of it.
    if (hasLayers() || picturePixels(pageNo) < kMinBlankedPixels) return nullptr;
    auto copy = std::make_shared<std::string>();
    const bool leaks = leaksOf(pageNo).any();
    const auto blank = [&keep, leaks](QXPDFNS::QXPDF& pdf) {
        // Annotations may draw with the page's resources (and form fields be made anew from the
        // document's): such pages are drawn as they are.
        QXCommonNS::QXPtr<QXPDFNS::QXPDFPage> page = pdf.getPage(1);
        QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> dict = page ? page->getQXPDFObject() : nullptr;
        if (!dict) return false;
        if (QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> annots = pdf.lookupDictionary(*dict, QXPDFNS::QXPDFName("Annots")))
            for (int i = 0; i < annots->getArraySize(); ++i)
                if (QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> annot = pdf.lookupArray(*annots, i))
                    if (QXCommonNS::QXPtr<QXPDFNS::QXPDFObject> subtype = annot->getKey(QXPDFNS::QXPDFName("Subtype"));
                        !subtype || subtype->unparse() == "/Widget")
                        return false;
        if (blankPicturesOutside(pdf, keep) < kMinBlankedPixels) return false;
        return !leaks || drawWithoutCairoLeaks(*QXPDFNS::qpdfOf(pdf));
    };
    if (!rewrittenCopy(pageNo, blank, *copy)) return nullptr;
    Filtered f;
    f.bytes = copy;
    f.doc = openPoppler(copy, f.gbytes, std::string());
    if (!f.doc) return nullptr;
    // The page holds its document, which holds the bytes: all go with the page.
    return PopplerPagePtr(poppler_document_get_page(f.doc.get(), 0));
}

bool DocumentSource::hasLargePictures(int pageNo) {
    if (auto it = m_largePictures.find(pageNo); it != m_largePictures.end()) return it->second;
    bool large = false;
    if (SharedReading* source = toolkitSource()) {
        try {
            large = source->use([pageNo](QXToolkitNS::PtlPDFDocument& doc) {
                bool any = false;
                QPDFPageObjectHelper page(doc.getPages().get(pageNo - 1).getObject());
                page.forEachImage(true, [&any](QPDFObjectHandle& image, QPDFObjectHandle&, std::string const&) {
                    for (QPDFObjectHandle dict : {image.getDict(), image.getDict().getKey("/SMask")}) {
                        if (dict.isStream()) dict = dict.getDict();
                        if (!dict.isDictionary()) continue;
                        QPDFObjectHandle width = dict.getKey("/Width"), height = dict.getKey("/Height");
                        if (width.isInteger() && height.isInteger() && isLargeSize(width.getIntValue(), height.getIntValue()))
                            any = true;
                    }
                });
                if (any) return true;
                // Inline images, in the page's content and its forms'; content that cannot be
                // decoded draws nothing of them.
                try {
                    std::string content;
                    Pl_String pageContent("page content", nullptr, content);
                    page.pipeContents(&pageContent);
                    any = hasLargeInlineImage(content);
                    page.forEachFormXObject(true, [&any](QPDFObjectHandle& form, QPDFObjectHandle&, std::string const&) {
                        if (any) return;
                        std::string formContent;
                        Pl_String out("form content", nullptr, formContent);
                        if (form.pipeStreamData(&out, 0, qpdf_dl_generalized)) any = hasLargeInlineImage(formContent);
                    });
                } catch (const std::exception&) {
                }
                return any;
            });
        } catch (const std::exception&) {
            large = false;
        }
    }
    return m_largePictures[pageNo] = large;
}

PictureFit DocumentSource::boundedPage(int pageNo, const HideRules& rules, double scale, const UserRect* keep,
                                       PopplerPagePtr& out, std::vector<LeftOutPicture>* leftOut) {
    if (pageNo < 1 || pageNo > pageCount() || !hasLargePictures(pageNo)) return PictureFit::AsTheyAre;
    Bounded& b = m_bounded;
    const bool leavesOut = leftOut != nullptr;
    const bool same = b.pageNo == pageNo && b.rules == rules.key() && b.scale == scale && b.whole == !keep &&
                      b.leavesOut == leavesOut &&
                      (!keep || (b.keep.x1 == keep->x1 && b.keep.y1 == keep->y1 && b.keep.x2 == keep->x2 &&
                                 b.keep.y2 == keep->y2));
    if (!same) {
        b = Bounded{pageNo, rules.key(), scale, !keep, keep ? *keep : UserRect{}, leavesOut, PictureFit::AsTheyAre, nullptr, {}};
        auto copy = std::make_shared<std::string>();
        const bool leaks = leaksOf(pageNo).any();
        PictureFit fit = PictureFit::AsTheyAre;
        const auto rewrite = [&](QXPDFNS::QXPDF& pdf) {
            if (rules.any() && !filterFirstPage(pdf, rules)) return false;
            fit = boundPictures(pdf, scale, keep, leavesOut ? &b.leftOut : nullptr);
            if (fit != PictureFit::Bounded) return false;
            return !leaks || drawWithoutCairoLeaks(*QXPDFNS::qpdfOf(pdf));
        };
        const bool made = rewrittenCopy(pageNo, rewrite, *copy);
        // Pictures to be left out that no copy can leave out are not drawn as they are. Optional
        // content is the document's: a copy of the page alone would show all of it, so a page of
        // a document with layers is drawn as it is or not at all.
        b.fit = fit == PictureFit::Refused || !b.leftOut.empty() ? PictureFit::Refused : PictureFit::AsTheyAre;
        if (made && !hasLayers()) {
            Filtered f;
            f.bytes = copy;
            f.doc = openPoppler(copy, f.gbytes, std::string());
            // The page holds its document, which holds the bytes: all go with the page.
            if (f.doc) b.page.reset(poppler_document_get_page(f.doc.get(), 0));
            if (b.page) b.fit = PictureFit::Bounded;
        }
    }
    if (b.fit == PictureFit::Bounded) {
        out.reset(static_cast<PopplerPage*>(g_object_ref(b.page.get())));
        if (leftOut) *leftOut = b.leftOut;
    }
    return b.fit;
}

PopplerPagePtr DocumentSource::page(int pageNo, const HideRules& rules) {
    if (pageNo < 1 || pageNo > pageCount()) return nullptr;
    const int key = rules.key();
    if (m_lastPage && m_lastPageNo == pageNo && m_lastRules == key)
        return PopplerPagePtr(static_cast<PopplerPage*>(g_object_ref(m_lastPage.get())));
    PopplerPagePtr found;
    const bool copy = !m_doc || rules.any() || leaksOf(pageNo).any();
    if (!copy) found.reset(poppler_document_get_page(m_doc.get(), pageNo - 1));
    // A page Poppler refuses (more annotations than it takes, in a document with optional
    // content: elsewhere such a page is a copy already) is drawn from a copy too.
    if (!found) {
        PopplerDocument* doc = filtered(pageNo, rules);
        if (doc) found.reset(poppler_document_get_page(doc, 0));
    }
    // A copy made for the leaks alone that cannot be had: the page is drawn as it is.
    if (!found && copy && m_doc && !rules.any()) found.reset(poppler_document_get_page(m_doc.get(), pageNo - 1));
    m_lastPage.reset(found ? static_cast<PopplerPage*>(g_object_ref(found.get())) : nullptr);
    m_lastPageNo = found ? pageNo : 0;
    m_lastRules = key;
    return found;
}

} // namespace QXRenderNS
