// The walk over parsed content: every element in order, marked-content containers and form
// XObjects descended into, text, images, graphics states and resources handed to their checks.
// Nested contents (forms, tiling patterns, Type 3 glyphs, appearances) are walked once per
// (stream, resources) pair; a cycle is refused, the depth bounded and the page's work budget
// charged, so no content can make the walk endless.
#include <new>

#include "ContentContext.h"
#include "QXPDFFixdUpPDF.h"
#include "StreamUtil.h"
#include "WalkUtil.h"
#include "qxpdf/QXPDFImage.h"
#include "qxpdf/QXPDFOperators.h"
#include "quillet/QXPDFEditClip.h"
#include "quillet/QXPDFEditContent.h"
#include "quillet/QXPDFEditForm.h"
#include "quillet/QXPDFEditGraphicState.h"
#include "quillet/QXPDFEditImage.h"
#include "quillet/QXPDFEditMCContainer.h"
#include "quillet/QXPDFEditPS.h"
#include "quillet/QXPDFEditPage.h"
#include "quillet/QXPDFEditShading.h"
#include "quillet/QXPDFEditText.h"
#include "quillet/QXPDFEditTextItem.h"

namespace QXPDFFixUpNS {

using namespace QXPDFEditNS;
using QXPDFNS::QXPDFName;
using QXPDFNS::QXPDFNameEnum;

// Walks parsed content element by element and hands each to the check for its type, with
// checkContent calling itself for marked-content containers and, through checkFormElement, for
// forms. Nested streams pass through walkNestedOnce, which keeps the records of finished walks and
// the shared depth, budget and colour-use state on the worker object. Each nested content has its
// own ContentContext, whose used names later decide what pruning keeps, so pruning has to follow a
// completed walk. In fix mode, elements are collected during the walk and removed after it, and
// the changed content is written back before its resources are pruned. A nonzero result normally
// ends the walk and skips the write-back, while an exhausted budget or depth only sets
// walkIncomplete.
const char* categoryKey(ResourceCategory category) {
    switch (category) {
    case ResourceCategory::XObject: return "XObject";
    case ResourceCategory::Font: return "Font";
    case ResourceCategory::ExtGState: return "ExtGState";
    case ResourceCategory::ColorSpace: return "ColorSpace";
    case ResourceCategory::Pattern: return "Pattern";
    case ResourceCategory::Shading: return "Shading";
    default: return "";
    }
}

namespace {

// What entering a nested content costs of the page's budget, in elements.
constexpr long long kNestedEntryCost = 2000;

// The inline image dictionary's filters, abbreviations expanded.
std::vector<std::string> inlineFilters(const QXPDFNS::QXPDFOperatorInlineImageData& data) {
    std::vector<std::string> out;
    const QXPDFNS::QXPDFOperand& dict = data.getDictionaryOperand();
    // The abbreviated key is looked up first, and the full key counts only when it is absent.
    const QXPDFNS::QXPDFOperand* f = dict.find("F");
    if (!f) f = dict.find("Filter");
    if (!f) return out;
    // Expanding lets callers compare against one spelling: [/A85 /LZW] comes back as
    // ASCII85Decode, LZWDecode. Names not listed pass through unchanged.
    auto expand = [](const std::string& n) -> std::string {
        if (n == "LZW") return "LZWDecode";
        if (n == "Fl") return "FlateDecode";
        if (n == "AHx") return "ASCIIHexDecode";
        if (n == "A85") return "ASCII85Decode";
        if (n == "RL") return "RunLengthDecode";
        if (n == "CCF") return "CCITTFaxDecode";
        if (n == "DCT") return "DCTDecode";
        return n;
    };
    if (f->isName()) out.push_back(expand(f->getBytes()));
    else if (f->isArray())
        for (const auto& item : f->getItems())
            if (item.isName()) out.push_back(expand(item.getBytes()));
    return out;
}

// Re-stores an LZW inline image in place: the decoded samples Flate-compressed (or data the
// PDF layer leaves encoded under its own filter), every other entry kept.
bool reencodeInlineImage(QXPDFNS::QXPDFOperatorInlineImageData& data) {
    std::string bytes;
    QXPDFNS::QXPDFBuffer buffer;
    // The kind tells what is left in the buffer once decoding has gone as far as it can, and so
    // which filter the new data must declare.
    QXPDFNS::QXPDFImageDataKind kind = data.getResultStream(buffer);
    const char* filter = nullptr;
    switch (kind) {
    case QXPDFNS::QXPDFImageDataKind::Raw:
        bytes = flateCompress(buffer.view());
        filter = "Fl";
        break;
    case QXPDFNS::QXPDFImageDataKind::JPEG:
        bytes = buffer.bytes();
        filter = "DCT";
        break;
    case QXPDFNS::QXPDFImageDataKind::CCITT:
        bytes = buffer.bytes();
        filter = "CCF";
        break;
    // Gives up before any entry has been changed, so the image keeps its dictionary and data and
    // the caller can report it.
    default: return false;
    }
    // Decode parameters describe the encoding of the data. Raw samples have just been compressed
    // afresh without any, so the old ones would make a reader decode them wrongly; JPEG and CCITT
    // data is still in its own encoding and needs its own.
    const bool keepParms = kind != QXPDFNS::QXPDFImageDataKind::Raw;
    QXPDFNS::QXPDFOperand parms;
    bool hasParms = false;
    if (keepParms) {
        const QXPDFNS::QXPDFOperand& dict = data.getDictionaryOperand();
        const QXPDFNS::QXPDFOperand* p = dict.find("DP");
        if (!p) p = dict.find("DecodeParms");
        // With a filter chain the parameters form an array parallel to the filters. The earlier
        // filters are already undone, so only the last entry still applies.
        if (p && p->isArray() && !p->getItems().empty()) p = &p->getItems().back();
        if (p && p->isDictionary()) {
            // Copied, because p points into the dictionary whose entries are erased below.
            parms = *p;
            hasParms = true;
        }
    }
    // Both spellings go, so that no old filter or parameter entry remains beside the new ones.
    for (const char* key : {"F", "Filter", "DP", "DecodeParms"}) data.eraseEntry(key);
    data.setEntry("F", QXPDFNS::QXPDFOperand::makeName(std::string_view(filter)));
    if (hasParms) data.setEntry("DP", parms);
    data.setData(std::move(bytes));
    return true;
}

// The identity of the resources a nested content falls back on, for the walk-once key.
int32_t fallbackIdentity(const ContentContext* caller) {
    // Resources that are an object of their own give their number; resources held directly in a
    // dictionary are identified by the owner's number, negated. Resources in object 12 give 12 and
    // those inside owner 7 give -7, so the two cases cannot collide. 0 means there is nothing to
    // identify them by.
    if (!caller) return 0;
    if (caller->resources && caller->resources->getObjectId().objectNumber != 0)
        return caller->resources->getObjectId().objectNumber;
    if (caller->ownerDictionary && caller->ownerDictionary->getObjectId().objectNumber != 0)
        return -caller->ownerDictionary->getObjectId().objectNumber;
    return 0;
}

} // namespace

// Runs the walk of a nested content once per (stream, fallback resources) pair; a second use
// replays what the first walk left (colour use, names used through the caller's resources).
template <class Walk>
int walkNestedOnce(QXPDFFixdUpPDF& worker, const QXPDFObject& stream, ContentContext* caller, Walk&& walk) {
    const int32_t number = stream.getObjectId().objectNumber;
    const std::pair<int32_t, int32_t> key{number, fallbackIdentity(caller)};
    // A stream without an object number cannot be recognised again, so it is neither looked up nor
    // recorded; only the depth and the budget bound it.
    if (number != 0) {
        auto it = worker.nestedWalks.find(key);
        if (it != worker.nestedWalks.end()) {
            // The caller needs these effects just as if the walk had run again: without the names,
            // pruning could drop a resource that only the nested content uses.
            worker.usage |= it->second.usage;
            if (caller)
                for (size_t c = 0; c < caller->used.size(); ++c)
                    caller->used[c].insert(it->second.usedNames[c].begin(), it->second.usedNames[c].end());
            return 0;
        }
        // Tested by stream number alone, not by the pair, because a stream met again inside its
        // own walk is a cycle whichever resources it would fall back on.
        if (worker.nestedInProgress.count(number)) return 0; // a cycle: the outer walk covers it
    }
    if (worker.contentDepth >= QXPDFNS::QXPDF_MAX_FORM_DEPTH) {
        // Reaching the limit is not an error: the result stays 0 and the flag alone tells that
        // some content was not examined.
        worker.walkIncomplete = true;
        return 0;
    }
    // The charge is not given back. With 5000 left, two entries bring the budget to 1000 and a
    // third is refused at -1000; the enclosing walks then stop at their next element, as they draw
    // on the same budget.
    worker.walkBudget -= kNestedEntryCost;
    if (worker.walkBudget < 0) {
        worker.walkIncomplete = true;
        return 0;
    }
    // The size has to equal the number of resource categories, since the index runs over the
    // caller's used sets in step with this array.
    std::array<std::set<std::string>, 6> before;
    if (caller)
        for (size_t c = 0; c < before.size(); ++c) before[c] = caller->used[c];
    const UsageFlags saved = worker.usage;
    // Starts from empty flags so that what the nested content contributes can be told apart and
    // recorded; the caller's flags are merged back afterwards.
    worker.usage = UsageFlags();
    const bool incompleteBefore = worker.walkIncomplete;
    // Cleared for the same reason: whether this walk was complete must not depend on an earlier
    // one having been cut short.
    worker.walkIncomplete = false;
    ++worker.contentDepth;
    if (number != 0) worker.nestedInProgress.insert(number);
    int r = 0;
    try {
        r = walk();
    } catch (std::exception&) {
        // The depth and the in-progress mark have to be undone before the exception leaves. A mark
        // left behind would make each later use of the stream look like a cycle and be skipped.
        --worker.contentDepth;
        if (number != 0) worker.nestedInProgress.erase(number);
        worker.usage |= saved;
        throw;
    }
    --worker.contentDepth;
    if (number != 0) worker.nestedInProgress.erase(number);
    const UsageFlags mine = worker.usage;
    worker.usage = saved;
    worker.usage |= mine;
    const bool complete = !worker.walkIncomplete;
    // An incomplete nested walk makes the whole walk incomplete, and an earlier incomplete state
    // is kept.
    worker.walkIncomplete = incompleteBefore || !complete;
    // Only a complete walk with result 0 is recorded. A record of a shortened one would replay
    // partial colour use and names as if they were the full set.
    if (r == 0 && number != 0 && complete) {
        QXPDFFixdUpPDF::NestedWalk record;
        record.usage = mine;
        if (caller)
            for (size_t c = 0; c < before.size(); ++c)
                for (const std::string& n : caller->used[c])
                    if (!before[c].count(n)) record.usedNames[c].insert(n);
        worker.nestedWalks.emplace(key, std::move(record));
    }
    return r;
}

int QXPDFFixdUpPDF::checkContent(QXPDFEditPage* page, QXPDFEditContent* content, ContentContext* context) {
    // Elements to remove, taken out after the walk, last first, so that indices stay valid.
    std::vector<int> removals;
    bool psRemoval = false;
    int result = 0;
    const int count = content->getElementCount();
    for (int i = 0; i < count && result == 0; ++i) {
        // Running out leaves result at 0, so the removals collected so far are still carried out
        // below.
        if (--walkBudget < 0) {
            walkIncomplete = true;
            break;
        }
        QXPtr<QXPDFEditElement> element = content->getElement(i);
        if (!element) continue;
        if (element->hasClip()) {
            QXPtr<QXPDFEditClip> clip = element->getClip(false);
            if (clip && (result = checkClip(page, clip.get(), context))) break;
        }
        QXPtr<QXPDFEditGraphicState> state = element->getGraphicState();
        // Tested before the type is looked at, so an element about to disappear is neither
        // descended into nor has its own resource names marked as used. Its clip has already been
        // checked by then.
        if (fixMode && state && isInvisibleByOpacity(state.get())) {
            removals.push_back(i);
            continue;
        }
        // Forms check their graphics state before their content is walked, the other types after
        // their own check; this flag keeps a form's state from being checked twice.
        bool stateChecked = false;
        switch (element->getType()) {
        case QXPDFEditObject::MCContainer: {
            QXPtr<QXPDFEditMCContainer> container(element);
            QXPtr<QXPDFEditContent> inner = container ? container->getContent() : nullptr;
            const bool actualText = container && isTaggedLevel() && checkMarkedContent(container.get(), context);
            // A counter rather than a flag, because containers with actual text can be nested and
            // leaving the inner one must not end the outer one.
            if (actualText) ++actualTextDepth;
            // The container's content belongs to the same stream, so it shares the context and
            // marks names in the same used sets.
            if (inner) result = checkContent(page, inner.get(), context);
            if (actualText) --actualTextDepth;
            break;
        }
        case QXPDFEditObject::Text: {
            QXPtr<QXPDFEditText> text(element);
            if (text) result = checkText(page, text.get(), context);
            break;
        }
        case QXPDFEditObject::Image: {
            QXPtr<QXPDFEditImage> image(element);
            if (!image) break;
            result = checkImageElement(page, image.get(), context);
            if (result == 0 && fixMode && image->isInlineImage()) {
                QXPtr<QXPDFNS::QXPDFOperatorInlineImageData> data = image->getOpeInlineImageData();
                if (data) {
                    bool lzw = false;
                    for (const std::string& f : inlineFilters(*data)) lzw |= f == "LZWDecode";
                    // Reached only after the image's other checks gave 0. An image that cannot be
                    // re-encoded stays as it was, and error 221 is then reported even in a fix
                    // run.
                    if (lzw && !reencodeInlineImage(*data)) addError(221);
                }
            }
            break;
        }
        case QXPDFEditObject::Form: {
            QXPtr<QXPDFEditForm> form(element);
            QXPDFNS::QXPDFForm* pdfForm = form ? form->getQXPDFForm() : nullptr;
            QXPtr<QXPDFObject> stream = pdfForm ? pdfForm->getQXPDFObject() : nullptr;
            // checkFormGroup leaves its findings in the page's flags. They are saved and cleared,
            // what the call sets is moved to the form's flags, and the page's own values are put
            // back, so a form's group is not taken for the page's.
            const bool savedGroup = pageHasTransparencyGroup, savedGroupCS = pageGroupHasColorSpace;
            pageHasTransparencyGroup = pageGroupHasColorSpace = false;
            if (stream) result = checkFormGroup(stream.get());
            formHasTransparencyGroup = pageHasTransparencyGroup;
            formGroupHasColorSpace = pageGroupHasColorSpace;
            pageHasTransparencyGroup = savedGroup;
            pageGroupHasColorSpace = savedGroupCS;
            if (result) break;
            stateChecked = true;
            if (state) {
                // These two flags describe the state about to be checked. Without the reset, an
                // ICC-based CMYK colour of an earlier element would still seem to be in force.
                usage.fillIsICCBasedCMYK = usage.strokeIsICCBasedCMYK = false;
                if ((result = checkGraphicState(page, element.get(), state.get(), context))) break;
            }
            if (fixMode && stream && stream->isStream() && stream->getStreamDictionary()->hasKey(QXPDFName("F"))) {
                // A stream dictionary with /F refers to an external file. The form is queued for
                // removal and not descended into; the break leaves only the switch, so the walk
                // goes on with the next element.
                removals.push_back(i);
                break;
            }
            if (form) result = checkFormElement(page, form.get(), context);
            break;
        }
        case QXPDFEditObject::Shading: {
            QXPtr<QXPDFEditShading> shading(element);
            if (shading)
                result = checkResource(page, ResourceCategory::Shading, nameText(shading->getResourceName()), context, 8,
                                       nullptr);
            break;
        }
        case QXPDFEditObject::PS: {
            QXPtr<QXPDFEditPS> ps(element);
            if (fixMode) {
                // Only queued here: removing it now would shift the elements that follow under the
                // running index.
                removals.push_back(i);
                psRemoval = true;
            }
            if (ps)
                result = checkResource(page, ResourceCategory::XObject, nameText(ps->getResourceName()), context, 0,
                                       nullptr);
            break;
        }
        default: break;
        }
        if (result) break;
        if (!stateChecked && state) {
            usage.fillIsICCBasedCMYK = usage.strokeIsICCBasedCMYK = false;
            result = checkGraphicState(page, element.get(), state.get(), context);
        }
    }
    // After a failure the collected removals are dropped, so this content keeps its elements.
    if (result) return result;
    for (auto it = removals.rbegin(); it != removals.rend(); ++it) {
        QXPtr<QXPDFEditElement> element = content->getElement(*it);
        // The type is read before the removal, because afterwards the index no longer refers to
        // this element.
        const bool ps = element && element->getType() == QXPDFEditObject::PS;
        // Only a PostScript element that cannot be removed fails the run, with 21; other failed
        // removals are passed over.
        if (!content->removeElement(*it, 5) && ps && psRemoval) return 21;
    }
    return 0;
}

int QXPDFFixdUpPDF::checkClip(QXPDFEditPage* page, QXPDFEditClip* clip, ContentContext* context) {
    // A clip can contain text, whose fonts and states go through the same checks as painted text.
    // The first nonzero code ends the loop.
    for (int i = 0; i < clip->getElementCount(); ++i) {
        QXPtr<QXPDFEditElement> element = clip->getElement(i);
        if (!element) continue;
        if (element->getType() == QXPDFEditObject::Text) {
            QXPtr<QXPDFEditText> text(element);
            if (text)
                if (int r = checkText(page, text.get(), context)) return r;
        }
        if (QXPtr<QXPDFEditGraphicState> state = element->getGraphicState())
            if (int r = checkGraphicState(page, element.get(), state.get(), context)) return r;
    }
    return 0;
}

int QXPDFFixdUpPDF::checkText(QXPDFEditPage* page, QXPDFEditText* text, ContentContext* context) {
    // Every item is checked; the last code any check gave is the result.
    int result = 0;
    const int count = text->getItemCount();
    for (int i = 0; i < count; ++i) {
        QXPtr<QXPDFEditTextItem> item = text->getItem(i);
        if (!item) continue;
        // Runs before the font is fetched, so items without a font are covered too.
        checkUnicode(item.get());
        if (QXPtr<QXPDFEditFont> font = item->getFont())
            if (int r = checkTextFont(page, font.get(), item.get(), context)) result = r;
        if (QXPtr<QXPDFEditGraphicState> state = item->getGraphicState()) {
            // Each item can carry a state of its own, so the flags are reset for every item and
            // not once for the text.
            usage.fillIsICCBasedCMYK = usage.strokeIsICCBasedCMYK = false;
            if (int r = checkGraphicState(page, text, state.get(), context)) result = r;
        }
    }
    return result;
}

int QXPDFFixdUpPDF::checkImageElement(QXPDFEditPage* page, QXPDFEditImage* image, ContentContext* context) {
    // Images stored as XObjects are left entirely to the resource check; the rest of this method
    // deals with inline images, whose settings sit in the content itself.
    if (!image->isInlineImage())
        return checkResource(page, ResourceCategory::XObject, nameText(image->getResourceName()), context, 4, image);
    QXPtr<QXPDFNS::QXPDFOperatorInlineImageData> data = image->getOpeInlineImageData();
    if (!data) return 0;
    const std::string intent = data->getIntent().getText();
    if (!intent.empty() && !isValidIntent(intent)) {
        if (fixMode) data->eraseEntry("Intent");
        else addError(208);
    }
    if (data->getInterpolate()) {
        if (fixMode) data->setInterpolate(false);
        else addError(218);
    }
    // Only a check run reports LZW here, once per image however many filters match. In a fix run
    // checkContent re-encodes the image after this method returns.
    if (!fixMode)
        for (const std::string& f : inlineFilters(*data))
            if (f == "LZWDecode") {
                addError(221);
                break;
            }
    std::string name;
    QXPtr<QXPDFNS::QXPDFImage> img = data->getImage();
    QXPDFNameEnum family = img ? img->getColorSpaceName().getEnum() : QXPDFNameEnum::Unknown;
    const bool indexed = family == QXPDFNameEnum::Indexed;
    // An Indexed space counts as its base space: a palette over DeviceRGB sets usesDeviceRGB and
    // selects DefaultRGB.
    if (indexed && img->getColorSpace()) family = img->getColorSpace()->getBaseFamily().getEnum();
    switch (family) {
    case QXPDFNameEnum::DeviceCMYK:
        usage.usesDeviceCMYK = true;
        name = "DefaultCMYK";
        break;
    case QXPDFNameEnum::DeviceGray:
        // A stencil mask is painted in the current colour and has no gray samples of its own, so
        // it does not count as use of DeviceGray.
        if (!img->isImageMask()) {
            usage.usesDeviceGray = true;
            name = "DefaultGray";
        }
        break;
    case QXPDFNameEnum::DeviceRGB:
        usage.usesDeviceRGB = true;
        name = "DefaultRGB";
        break;
    default: break;
    }
    // A palette image that names a colour space resource has that name checked in place of the
    // Default space chosen above.
    if (indexed && !data->getColorSpaceResourceName().isEmpty()) name = data->getColorSpaceResourceName().getText();
    return checkResource(page, ResourceCategory::ColorSpace, name, context, 4, nullptr);
}

int QXPDFFixdUpPDF::checkFormElement(QXPDFEditPage* page, QXPDFEditForm* form, ContentContext* context) {
    // The form's own name is resolved in the content that draws it, before the walk switches to
    // the form's context.
    if (int r = checkResource(page, ResourceCategory::XObject, nameText(form->getResourceName()), context, 0, nullptr))
        return r;
    QXPDFNS::QXPDFForm* pdfForm = form->getQXPDFForm();
    QXPtr<QXPDFObject> stream = pdfForm ? pdfForm->getQXPDFObject() : nullptr;
    if (!stream || !stream->isStream()) return 0;
    return walkNestedOnce(*this, *stream, context, [&]() -> int {
        QXPtr<QXPDFEditContent> content = form->getContent(0xFFFFFFFFu);
        if (!content) return 0;
        QXPtr<QXPDFObject> dict = stream->getStreamDictionary();
        QXPtr<QXPDFObject> resources = resourcesOf(*dict, fixMode);
        if (hasLZWFilter(*stream)) addError(221);
        ContentContext inner;
        inner.kind = ContentKind::Form;
        // The link to the drawing content allows names that the form takes from the caller's
        // resources to be marked there as well.
        inner.parent = context;
        inner.inheritedResources = context->resources;
        inner.ownerDictionary = dict;
        inner.resources = resources;
        if (int r = checkContent(page, content.get(), &inner)) return r;
        if (!fixMode) return 0;
        form->setContent(content.get());
        // Fetched again because the content has just been written back, so pruning acts on the
        // dictionary the form holds now.
        QXPtr<QXPDFObject> now = dict->getKey(QXPDFName("Resources"));
        if (now && now->isDictionary()) pruneResources(now.get(), &inner);
        // Tested after pruning, so a dictionary that pruning has emptied is removed as well.
        if (resources && resources->isDictionary() && resources->getDictionarySize() == 0)
            dict->eraseEntry(QXPDFName("Resources"));
        return 0;
    });
}

int QXPDFFixdUpPDF::walkStreamContent(QXPDFEditPage* page, QXPDFObject* stream, ContentContext* context,
                                      bool writeBack) {
    if (!stream || !stream->isStream()) return 0;
    // No caller is passed, as the given context already belongs to this stream. The walk is
    // therefore keyed by the stream number with 0, and a replay restores colour use only.
    return walkNestedOnce(*this, *stream, nullptr, [&]() -> int {
        if (writeBack) {
            // Read and written as a form over the stream, so that its repairs reach the file.
            QXPtr<QXPDFNS::QXPDFForm> pdfForm = QXCommonNS::makeQX<QXPDFNS::QXPDFForm>(*stream);
            QXPtr<QXPDFEditForm> form = QXCommonNS::makeQX<QXPDFEditForm>(pdfForm);
            QXPtr<QXPDFEditContent> content = form->getContent(0xFFFFFFFFu);
            if (!content) return 0;
            if (int r = checkContent(page, content.get(), context)) return r;
            if (fixMode) form->setContent(content.get());
            return 0;
        }
        // Read with the resources it resolves in and never written: a fix run reports what it
        // finds here as not repaired.
        std::string bytes;
        if (!stream->getStreamData(bytes)) return 0;
        // The stream's own resources win; the inherited ones serve only when it has none.
        QXPtr<QXPDFObject> resources = context->resources ? context->resources : context->inheritedResources;
        QXPtr<QXPDFNS::QXPDFContent> pdfContent = QXCommonNS::makeQX<QXPDFNS::QXPDFContent>(std::move(bytes), resources);
        QXPtr<QXPDFEditContent> content = page->getContent(pdfContent, 0xFFFFFFFFu);
        if (!content) return 0;
        const bool savedFix = fixMode;
        // Switched off so that the nested checks report instead of altering content that will not
        // be written. It has to be restored on the exception path too, or the rest of the run
        // would stay in check mode.
        fixMode = false;
        int r = 0;
        try {
            r = checkContent(page, content.get(), context);
        } catch (std::exception&) {
            fixMode = savedFix;
            throw;
        }
        fixMode = savedFix;
        return r;
    });
}

int QXPDFFixdUpPDF::checkAppearanceContent(QXPDFEditPage* page, QXPDFObject* annotation) {
    QXPtr<QXPDFObject> ap = annotation->getKey(QXPDFName("AP"));
    QXPtr<QXPDFObject> normal = ap && ap->isDictionary() ? ap->getKey(QXPDFName("N")) : nullptr;
    if (!normal) return 0;
    std::vector<QXPtr<QXPDFObject>> streams;
    if (normal->isStream()) {
        streams.push_back(normal);
    } else if (normal->isDictionary()) {
        // /N can be a dictionary with one stream per appearance state, such as the on and off
        // looks of a check box; each of them is walked.
        for (const QXPDFName& k : normal->getKeys()) {
            QXPtr<QXPDFObject> v = normal->getKey(k);
            if (v && v->isStream()) streams.push_back(v);
        }
    }
    for (const QXPtr<QXPDFObject>& stream : streams) {
        // A stream shared by two states is walked in full the first time; the second use finds the
        // record and returns at once.
        int r = walkNestedOnce(*this, *stream, nullptr, [&]() -> int {
            QXPtr<QXPDFNS::QXPDFForm> pdfForm = QXCommonNS::makeQX<QXPDFNS::QXPDFForm>(*stream);
            QXPtr<QXPDFEditForm> form = QXCommonNS::makeQX<QXPDFEditForm>(pdfForm);
            QXPtr<QXPDFEditContent> content = form->getContent(0xFFFFFFFFu);
            if (!content) return 0;
            QXPtr<QXPDFObject> dict = stream->getStreamDictionary();
            QXPtr<QXPDFObject> resources = resourcesOf(*dict, fixMode);
            // An appearance gets neither a parent nor inherited resources, so its names are
            // resolved and marked in its own context alone.
            ContentContext context;
            context.kind = ContentKind::Appearance;
            context.ownerDictionary = dict;
            context.resources = resources;
            if (int r2 = checkContent(page, content.get(), &context)) return r2;
            if (!fixMode) return 0;
            form->setContent(content.get());
            QXPtr<QXPDFObject> now = dict->getKey(QXPDFName("Resources"));
            if (now && now->isDictionary()) pruneResources(now.get(), &context);
            return 0;
        });
        // The first nonzero result ends the loop, leaving the remaining appearance streams
        // unvisited.
        if (r) return r;
    }
    return 0;
}

} // namespace QXPDFFixUpNS
