// Loading the page walker's records into the page model.
#include <algorithm>
#include <cmath>
#include <memory>

#include "kolt_error.h"
#include "kolt_lib.h"
#include "kolt_page.h"

namespace KOLT_ANALYZER {

namespace {

// Turns the records for text, graphics and images into objects held by the page, dropping those
// that fall off it or fail the context's area filter. AddText cuts a run into one or more texts,
// merges or marks overprints and repairs widths and spacing before registering each text.
// AddGraphic and AddImage also file long thin shapes in ruleObjects, and AddImage registers the
// image file or hands the image over as a figure. Graphics and images take their ids from the
// current container size, so nothing discarded may be inserted.
KOLT_Box Normalized(KOLT_Box b) {
    if (b.x0 > b.x1)
        std::swap(b.x0, b.x1);
    if (b.y0 > b.y1)
        std::swap(b.y0, b.y1);
    return b;
}

// A text stays when its box lies on the page (3.6 pt slack on every bound), or when the box
// and the page overlap or nearly touch in both directions.
bool OnPage(const KOLT_Box& box, double width, double height) {
    const KOLT_Box b = Normalized(box);
    if (b.x0 > -3.6 && b.x1 < width + 3.6 && b.y0 > -3.6 && b.y1 < height + 3.6)
        return true;
    // The extent covering page and box, less the sum of both, is the gap between them, or negative
    // when they overlap. On a page 600 wide, a box from 602 to 610 gives 610 - 608 = 2 and stays;
    // one from 605 to 610 gives 5 and goes.
    const double unionW = std::max(b.x1, width) - std::min(b.x0, 0.0);
    const double unionH = std::max(b.y1, height) - std::min(b.y0, 0.0);
    return unionW - (width + (b.x1 - b.x0)) < 3.6 && unionH - (height + (b.y1 - b.y0)) < 3.6;
}

} // namespace

// Changes the record when its text is empty. Returning inside the loop ends the whole run, not
// just the current text.
void CKOLT_Page::AddText(CQXPW_Text& R) {
    bool substituted = false;
    // An empty run still becomes a text of one space. Text and charCounts are filled together so
    // that the loop has a glyph to take, and substituted exempts this space from the vertical-font
    // test below.
    if (R.text.isEmpty()) {
        R.charCounts.push_back(1);
        R.text = u" ";
        substituted = true;
    }
    if (!substituted && R.text == u" " && R.fontInfo.vertical)
        return;
    const int G = static_cast<int>(R.charCounts.size());
    if (G == 0)
        return;
    const int options = Options();
    // Letter spacing wider than the font size makes each glyph a text of its own: spacing 12 with
    // a width size of -10 splits, since the sign is ignored.
    const bool perGlyph = (options & KOLT_OPT_GLYPH_TEXTS) ||
                          R.textState.charSpacing > std::fabs(R.textState.fontWidthSize);
    const int count = perGlyph ? 1 : G;

    std::shared_ptr<const KOLT_TextFace> face;
    try {
        // Fetched once before the loop, so the texts cut from this run are built with the same
        // face.
        face = textFaces.Share(R.state, R.fontInfo);
    } catch (const std::bad_alloc&) {
        KOLT_THROW(KOLT_TEXT_ERROR);
    }
    int cursor = 0;
    while (cursor < G) {
        const int before = cursor;
        const int serialNumber = context ? context->NextSerial() : 0;
        std::unique_ptr<CKOLT_Text> N;
        try {
            N = std::make_unique<CKOLT_Text>(NextTextId(), serialNumber, R, cursor, count, face);
        } catch (const std::bad_alloc&) {
            KOLT_THROW(KOLT_TEXT_ERROR);
        }
        // A text must take at least one glyph, or the run ends here.
        const bool lastText = cursor <= before || cursor >= G;
        if (substituted)
            N->flags |= KOLT_TEXT_SUBSTITUTED;
        const KOLT_Box box = N->GetBox();
        if (!OnPage(box, width, height))
            return;
        if (context && !context->PassesAreaFilter(pageNo, box))
            return;
        if (context) {
            if (const CKOLT_Area* area = context->Areas().FindInlineImageArea(pageNo, box)) {
                N->areaIndex = area->index;
                N->flags |= KOLT_TEXT_INLINE_AREA;
            }
        }
        if (N->charCount == 1)
            N->run.parts.SetOffsets({});
        if (R.text.length() > 1)
            singleCharRuns = false;

        // Compares with the text kept just before, which may come from an earlier run. An
        // overprint that is not a kenten run is only marked bold and registered like any other
        // text.
        if (previousText && N->IsOverprintOf(*previousText)) {
            ++overprintCount;
            if (N->HasFlag(KOLT_FLAG_TAKEN)) {
                // A kenten run drawn over its text: the text takes the run's data and stays.
                CKOLT_Text& P = *previousText;
                P.flags &= ~KOLT_FLAG_TAKEN;
                P.pageNo = N->pageNo;
                P.formNo = N->formNo;
                P.opeNo = N->opeNo;
                KOLT_TextRun& pr = P.run;
                const KOLT_TextRun& nr = N->run;
                pr.face = nr.face;
                pr.textState = nr.textState;
                pr.fontSize = nr.fontSize;
                pr.renderMode = nr.renderMode;
                pr.totalWidth = nr.totalWidth;
                pr.textObjectNo = nr.textObjectNo;
                pr.originX = nr.originX;
                pr.originY = nr.originY;
                pr.shownByTJ = nr.shownByTJ;
                // Copied first, because SetOffsets replaces the list being read. The earlier
                // text's offsets come before those of the new run.
                std::vector<double> offsets(pr.GlyphOffsets().begin(), pr.GlyphOffsets().end());
                offsets.insert(offsets.end(), nr.GlyphOffsets().begin(), nr.GlyphOffsets().end());
                pr.parts.SetOffsets(offsets);
                pr.boldByRendering = true;
                return;
            }
            N->run.boldByRendering = true;
        }

        // A run with almost no width gets half the font size per character other than NUL: three
        // characters at size 10 add 15.
        if (std::fabs(N->Width()) < 0.1) {
            int visible = 0;
            for (int i = 0; i < N->Chars().length(); ++i)
                if (N->Chars().charAt(i) != 0)
                    ++visible;
            N->run.totalWidth += 0.5 * N->FontSize() * visible;
            // The box takes the width it now has.
            if (N->vertical)
                N->y1 = N->y0 + N->Width();
            else
                N->x1 = N->x0 + N->Width();
        }
        // Set before N is moved; the address stays the same once RegisterText takes ownership, so
        // the next text can be compared with it.
        previousText = N.get();
        // Vertical characters count negative, so the sign of the sum shows which direction
        // prevails.
        directionTally += N->vertical ? -N->charCount : N->charCount;

        if (N->spaceCount > 0 && N->run.textState.wordSpacing > 10)
            N->AdjustWordSpacing(*this);
        if (!N->HasFlag(KOLT_TEXT_INLINE_AREA)) {
            try {
                // The splits run in this order, and each condition reads N's counts and spacing
                // afresh, after the step before it has acted.
                if (N->spaceCount > 0 && N->run.textState.wordSpacing > 5 && N->charCount > 1)
                    N->SplitAtSpaces(*this);
                if (N->charCount > 1 && N->run.textState.charSpacing > 6 && N->spaceCount < N->charCount)
                    N->SplitIntoCharacters(*this);
            } catch (const std::bad_alloc&) {
                KOLT_THROW(KOLT_TEXT_ERROR);
            }
            // The halving is in whole numbers: 3 spaces among 5 characters collapse, 2 among 4 do
            // not.
            if (N->spaceCount > N->charCount / 2 && N->spaceCount > 2)
                N->CollapseSpaces();
        }
        // The box is read while N still owns the text.
        const KOLT_Box grow = N->GetBox();
        RegisterText(std::move(N), grow);
        if (lastText)
            break;
    }
}

void CKOLT_Page::AddGraphic(const CQXPW_Graphic& R) {
    const int serialNumber = context ? context->NextSerial() : 0;
    std::unique_ptr<CKOLT_Graphic> g;
    try {
        g = std::make_unique<CKOLT_Graphic>(static_cast<int>(graphics.size()), serialNumber, R, Options());
    } catch (const std::bad_alloc&) {
        KOLT_THROW(KOLT_GRAPHIC_ERROR);
    }
    KOLT_Box box;
    g->rectangleCount = g->GetBounds(box);
    g->SetBox(box);

    // Both edges are tested on each side because the box need not be ordered. There is no slack
    // here, and a graphic merely touching the page edge is kept.
    const bool offPage = (box.x0 < 0 && box.x1 < 0) || (box.x0 > width && box.x1 > width) ||
                         (box.y0 < 0 && box.y1 < 0) || (box.y0 > height && box.y1 > height);
    if (offPage || (context && !context->PassesAreaFilter(pageNo, box)))
        return;
    if (g->path.path.empty())
        return;

    const double w = std::fabs(box.x1 - box.x0);
    const double h = std::fabs(box.y1 - box.y0);
    // On a page 600 by 800, a shape 1 wide and 450 high is filed as a rule, as it is taller than
    // 400.
    if ((w < 3.6 && h > 0.5 * height) || (h < 3.6 && w > 0.5 * width)) {
        CKOLT_PageObject rule;
        rule.kind = KOLT_PO_RULE;
        rule.SetBox(box);
        rule.pageNo = pageNo;
        rule.formNo = formNo;
        rule.memberIds = {g->id};
        ruleObjects[KOLT_ObjectKey::FromSerial(serialNumber)] = rule;
    }
    // Rule lines are filed only now that the graphic is kept: a discarded graphic's id goes
    // to the next graphic.
    g->FileRuleLines(rules);
    CKOLT_Graphic* kept = g.get();
    // serialIndex gets the pointer only when the insertion took place; otherwise nothing would own
    // the graphic.
    if (graphics.emplace(kept->id, std::move(g)).second)
        serialIndex.emplace(serialNumber, kept);
}

// Without a context nothing is loaded, since the filter, the file list and the serial numbers all
// come from it.
void CKOLT_Page::AddImage(const CQXPW_Image& R) {
    if (!context)
        return;
    const KOLT_Box recordBox{R.x0, R.y0, R.x1, R.y1};
    const auto& m = R.matrix;
    if (!context->PassesAreaFilter(pageNo, recordBox) || R.dataSize <= 0 ||
        (std::fabs(m.a) < 4 && std::fabs(m.b) < 4 && std::fabs(m.c) < 4 && std::fabs(m.d) < 4) ||
        context->ImagePrefix().isEmpty())
        return;

    const int options = Options();
    // The order of the tests matters: front() is reached only when there is a clip, and a false
    // result guarantees a non-empty path below.
    bool raster = R.clips.empty() || R.clips.front().path.empty() || (options & KOLT_OPT_RASTER_IMAGES);
    if (!raster) {
        const auto& clip = R.clips.front().path;
        if (clip.size() <= 2 && clip.front().kind == QXPW_OpRectangle) {
            const CQXPW_Operator& r = clip.front();
            // x2 and y2 are added as width and height. They may be negative, hence the
            // normalizing: x1 = 10 and x2 = -5 gives 5 to 10.
            const KOLT_Box rect = Normalized(KOLT_Box{r.x1, r.y1, r.x1 + r.x2, r.y1 + r.y2});
            raster = KOLT_BoxWithin(Normalized(recordBox), rect, 3.6);
        }
    }
    // An image clipped by anything but a plain enclosing rectangle is offered as a figure first;
    // if that returns false, it goes on as an ordinary image file.
    if (!raster && context->ExportImageAsFigure(*this, R))
        return;

    icu::UnicodeString path;
    int fileIndex = 0;
    bool writeFile = true;
    auto known = imageFiles.find(R.objectNo);
    // Object numbers below 1 do not identify an image, so each such record registers a file of its
    // own. A repeated number reuses the registered path, and the image is then built with a null
    // context.
    if (R.objectNo < 1 || known == imageFiles.end()) {
        // Read before RegisterImageFile, so that it is the position the new file is about to take.
        fileIndex = static_cast<int>(context->Files().size());
        path = context->RegisterImageFile(R.imageKind);
        imageFiles.emplace(R.objectNo, path);
    } else {
        path = known->second;
        fileIndex = context->FindFileIndex(path);
        writeFile = false;
    }

    const int serialNumber = context->NextSerial();
    std::unique_ptr<CKOLT_Image> image;
    try {
        image = std::make_unique<CKOLT_Image>(static_cast<int>(images.size()), serialNumber, R, path,
                                              fileIndex, writeFile ? context : nullptr);
    } catch (const std::bad_alloc&) {
        KOLT_THROW(KOLT_OTHER_ERROR);
    }
    if ((R.imageKind & (0x02 | 0x10 | 0x20)) && !image->clips.empty()) {
        // The clip list is shared with the record: the image gets one of its own.
        std::vector<CQXPW_Clipping> clips = image->clips.toVector();
        clips.front().path.clear();
        image->clips = CQXPW_ClipList(clips);
    }

    CKOLT_PageObject object;
    object.kind = KOLT_PO_IMAGE;
    object.SetBox(image->GetBox());
    object.a = image->a;
    object.b = image->b;
    object.c = image->c;
    object.d = image->d;
    object.e = image->e;
    object.f = image->f;
    object.index = fileIndex;
    object.pageNo = pageNo;
    object.formNo = image->formNo;
    object.opeNo = image->opeNo;
    object.memberIds = {image->id};
    // Up to 100 in both directions the key comes from the serial number; larger images draw theirs
    // from a separate counter.
    const bool small = std::fabs(image->x1 - image->x0) <= 100 && std::fabs(image->y1 - image->y0) <= 100;
    const KOLT_ObjectKey key = small ? KOLT_ObjectKey::FromSerial(serialNumber)
                                     : KOLT_ObjectKey::FromLargeObject(context->NextLargeObjectKey());
    pageObjects[key] = object;

    // An image scaled to under 3.6 one way and over 70 percent of the page the other also serves
    // as a rule. The copy keeps the box but gets an identity matrix.
    if ((std::fabs(m.a) < 3.6 && std::fabs(m.d) > 0.7 * height) ||
        (std::fabs(m.d) < 3.6 && std::fabs(m.a) > 0.7 * width)) {
        CKOLT_PageObject rule = object;
        rule.a = 1;
        rule.b = 0;
        rule.c = 0;
        rule.d = 1;
        rule.e = 0;
        rule.f = 0;
        ruleObjects[KOLT_ObjectKey::FromSerial(serialNumber)] = rule;
    }
    // Moves the image away, so whatever object takes from it has to be read before this.
    images.emplace(image->id, std::move(image));
}

} // namespace KOLT_ANALYZER
