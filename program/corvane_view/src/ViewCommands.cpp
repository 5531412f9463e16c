// The view's commands with their states, its keys, its context menu, the area cycle of Tab
// and Shift+Tab, and moving the selection with the arrow keys.
#include <algorithm>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "corvane_frame/CommandIds.h"
#include "corvane_view/CCorvaneView.h"
#include "corvane_view/CViewHost.h"
#include "corvane_view/ViewCommandIds.h"

using Tallowin::CGleanerArea;
using Tallowin::GleanerRect;
using namespace Corvane;

namespace CorvaneView {

namespace {

bool IsTextType(int type) { return Tallowin::IsTextAreaType(type); }
bool IsImageType(int type) { return type == Tallowin::GleanerAreaImage; }
bool IsTextOrImageType(int type) { return IsTextType(type) || IsImageType(type); }

// The tool mode of a tool command; −1 for other commands.
int ToolOfCommand(int command) {
    switch (command) {
    case ID_TOOL_SELECT: return ToolSelect;
    case ID_TOOL_HAND: return ToolHand;
    case ID_TOOL_ZOOM: return ToolZoom;
    case ID_AREA_BODY: return ToolBody;
    case ID_AREA_IMAGE: return ToolImage;
    case ID_AREA_BREAK: return ToolBreak;
    case ID_AREA_EXTRACT_RANGE: return ToolExtractRange;
    case ID_AREA_EXCLUDE_RANGE: return ToolExcludeRange;
    default:
        // The offset carries the level over, so the third heading command gives ToolHeading1 + 2.
        // This needs both the six command ids and the six tool modes to run without gaps.
        if (command >= ID_AREA_HEADING1 && command <= ID_AREA_HEADING6) return ToolHeading1 + command - ID_AREA_HEADING1;
        return -1;
    }
}

// The cycle of Tab: text, images, paragraph breaks, extraction ranges, exclusion ranges, none.
constexpr int cycleTypes[] = {Tallowin::GleanerAreaNormal, Tallowin::GleanerAreaImage, Tallowin::GleanerAreaBreak,
                              Tallowin::GleanerAreaBorder, Tallowin::GleanerAreaExclude, -1};
// Must equal the number of entries in cycleTypes, since the Tab functions take indexes modulo this
// value. The closing −1 entry stands for an empty selection.
constexpr int cycleLength = 6;

// Heading types have no entry and give −1, while the type −1 itself is found at index 5. Callers
// must therefore tell "nothing selected" (5) from "not in the cycle" (−1).
int CycleIndex(int type) {
    for (int i = 0; i < cycleLength; ++i)
        if (cycleTypes[i] == type) return i;
    return -1;
}

} // namespace

// The list is built once, on the first call, and keyPressEvent takes the first entry that equals
// the pressed combination exactly. Keypad entries carry KeypadModifier, so the digits of the main
// row do not retype areas. Backtab is listed with and without Shift, so either form of the event
// steps backwards.
const QList<KeyBinding>& CCorvaneView::KeyBindings() {
    static const QList<KeyBinding> bindings = {
        {QKeyCombination(Qt::ControlModifier, Qt::Key_A), ID_EDIT_SELECT_ALL},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_A), ID_TOOL_SELECT},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_C), ID_EDIT_COPY},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Insert), ID_EDIT_COPY},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_X), ID_EDIT_CUT},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete), ID_EDIT_CUT},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_V), ID_EDIT_PASTE},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeyCombination(Qt::NoModifier, Qt::Key_Delete), ID_EDIT_CLEAR},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Z), ID_EDIT_UNDO},
        {QKeyCombination(Qt::AltModifier, Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Y), ID_EDIT_REDO},
        {QKeyCombination(Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Backspace), ID_EDIT_REDO},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus), ID_AREA_MERGE},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_0), ID_CHANGE_TO_BODY},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_1), ID_CHANGE_TO_HEADING1},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_2), ID_CHANGE_TO_HEADING2},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_3), ID_CHANGE_TO_HEADING3},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_4), ID_CHANGE_TO_HEADING4},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_5), ID_CHANGE_TO_HEADING5},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_6), ID_CHANGE_TO_HEADING6},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_Slash), ID_CHANGE_TO_TABLE},
        {QKeyCombination(Qt::NoModifier, Qt::Key_Tab), ID_AREA_NEXT},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab), ID_AREA_PREV},
        {QKeyCombination(Qt::NoModifier, Qt::Key_Backtab), ID_AREA_PREV},
        {QKeyCombination(Qt::NoModifier, Qt::Key_Escape), ID_INTERNAL_SELECT_MODE},
        {QKeyCombination(Qt::NoModifier, Qt::Key_F5), ID_INTERNAL_RELOAD_PAGE},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_X), ID_TOOL_ZOOM},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_Z), ID_TOOL_HAND},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_S), ID_FILE_SAVE_INFO},
        {QKeyCombination(Qt::NoModifier, Qt::Key_F1), ID_APP_MANUAL},
        {QKeyCombination(Qt::NoModifier, Qt::Key_PageUp), ID_PAGE_PREV},
        {QKeyCombination(Qt::NoModifier, Qt::Key_PageDown), ID_PAGE_NEXT},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp), ID_PAGE_FIRST},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown), ID_PAGE_LAST},
    };
    return bindings;
}

// Gives whether a command can run now and whether its mode is on. OnCommand refuses whatever is
// disabled here, and CreateContextMenu greys its items by the same answer, so a handler's
// preconditions belong in this function. An unknown command gets the default state.
CommandState CCorvaneView::GetCommandState(int command) const {
    const bool manual = IsManualOrder();
    const bool pages = HasPages();
    const int selected = int(m_selection.size());
    const CAreaTracker* sole = GetSelectedArea();
    // The null test comes first, so later cases may read through sole once soleTable is true.
    const bool soleTable = sole && sole->m_area.area_type == Tallowin::GleanerAreaNormal && sole->m_area.is_table;
    const int tool = ToolOfCommand(command);
    // Tool commands are answered here and never reach the switch below.
    if (tool >= 0) return UpdateToolCommandUI(tool);
    switch (command) {
    case ID_AREA_HEADING_MENU:
        // Shown as on while one of the heading tools is active; the range test needs ToolHeading1
        // to ToolHeading6 to be consecutive.
        return {pages && !manual, ToolMode() >= ToolHeading1 && ToolMode() <= ToolHeading6};
    case ID_INTERNAL_SELECT_MODE:
    // Enabled without conditions, in manual order too, because selecting through
    // ID_INTERNAL_SELECT_MODE is a way out of that mode.
    case ID_INTERNAL_RELOAD_PAGE: return {true, false};
    case ID_CHANGE_TO_BODY:
    case ID_CHANGE_TO_HEADING1:
    case ID_CHANGE_TO_HEADING2:
    case ID_CHANGE_TO_HEADING3:
    case ID_CHANGE_TO_HEADING4:
    case ID_CHANGE_TO_HEADING5:
    case ID_CHANGE_TO_HEADING6:
    case ID_CHANGE_TO_TABLE: return UpdateSelectionCommandUI();
    case ID_TABLE_SETTINGS: return {soleTable, false};
    case ID_IMAGE_FORMAT_PNG: return UpdateImageFormatCommandUI(Tallowin::GleanerImagePng);
    case ID_IMAGE_FORMAT_JPEG: return UpdateImageFormatCommandUI(Tallowin::GleanerImageJpeg);
    case ID_IMAGE_FORMAT_SVG: return UpdateImageFormatCommandUI(Tallowin::GleanerImageSvg);
    case ID_IMAGE_FORMAT_MENU: return {sole && IsImageType(sole->m_area.area_type) && !manual, false};
    case ID_IMAGE_SAVE_TEXT: {
        // This count guarantees that the search below finds an image; without it, the end iterator
        // could be dereferenced. Areas of other kinds may be selected alongside.
        if (SelectedCount(IsImageType) != 1) return {};
        const CAreaTracker* image = *std::find_if(m_selection.begin(), m_selection.end(), [](const CAreaTracker* t) {
            return IsImageType(t->m_area.area_type);
        });
        return {!manual, image->m_area.save_text != 0};
    }
    case ID_AREA_NEXT:
    // An empty selection is allowed, as the cycle then starts from its "none" entry; with two or
    // more areas there is no single starting point.
    case ID_AREA_PREV: return {selected <= 1 && !manual, false};
    case ID_EDIT_CLEAR: return {selected > 0 && !manual, false};
    case ID_EDIT_COPY:
    case ID_EDIT_CUT: return {selected > 0 && (ToolMode() == ToolSelect || ToolMode() == ToolImage), false};
    case ID_EDIT_PASTE: return {HasCopiedAreas() && !manual, false};
    case ID_EDIT_SELECT_ALL: {
        const bool any = !m_textTrackers.empty() || !m_imageTrackers.empty() || !m_breakTrackers.empty() ||
                         !m_rangeTrackers.empty() || !m_excludeTrackers.empty();
        return {pages && any && !manual, false};
    }
    case ID_EDIT_UNDO: return {m_host.CanUndo() && !manual, false};
    case ID_EDIT_REDO: return {m_host.CanRedo() && !manual, false};
    case ID_VIEW_BACK: return {m_host.CanGoBack(), false};
    case ID_VIEW_FORWARD: return {m_host.CanGoForward(), false};
    // Just text areas count towards the two that a merge needs: one text area and one image
    // selected together leave it disabled.
    case ID_AREA_MERGE: return {SelectedCount(IsTextType) > 1 && !manual, false};
    case ID_AREA_NUMBER: return {selected > 0 && SelectedCount(IsTextOrImageType) == 1 && !manual, false};
    case ID_CHECK_RESULT: return {selected > 0 && SelectedCount(IsTextType) == 1 && !manual, false};
    case ID_AREA_PROPERTIES: return {!manual, false};
    case ID_SPLIT_LINE_ADD: return {soleTable, false};
    case ID_SPLIT_LINE_REMOVE:
        // The removal also needs the area's recorded hit part to be a divider, which tells
        // OnSplitLineRemove whether to search the columns or the rows.
        return {soleTable && (sole->m_area.hit_part == DividerColumn || sole->m_area.hit_part == DividerRow), false};
    case ID_OUTPUT_ORDER_AUTO: return {CountTextAndImageAreas() > 1 && !manual, false};
    // Stays enabled while manual order is on, even with fewer than two areas, so that the mode can
    // be left again.
    case ID_OUTPUT_ORDER_MANUAL: return {CountTextAndImageAreas() > 1 || manual, manual};
    case ID_OMISSION_CHECK: return {pages && !manual, IsOmissionCheckOn()};
    case ID_RECOGNIZE_ANALYZE: return {pages && !manual && m_host.GetOpenDocument() != nullptr, false};
    case ID_RECOGNIZE_OCR:
        return {pages && !manual && m_host.GetOpenDocument() != nullptr && m_host.GetOcrEngine() != nullptr, false};
    default: return {};
    }
}

// Returns false for a command that is disabled or unknown. True means that the handler was called,
// not that anything changed: a dialog may have been cancelled inside it.
bool CCorvaneView::OnCommand(int command) {
    if (!GetCommandState(command).enabled) return false;
    const int tool = ToolOfCommand(command);
    if (tool >= 0) {
        // The select, hand and zoom tools are set without the toggle flag; the tools that draw
        // areas are set with it.
        const bool toggle = command != ID_TOOL_SELECT && command != ID_TOOL_HAND && command != ID_TOOL_ZOOM;
        SetToolCommand(tool, toggle);
        return true;
    }
    switch (command) {
    case ID_INTERNAL_SELECT_MODE:
        // Manual order is ended through the same handler that its menu command uses, and this must
        // be guarded by the test because that handler also serves to start the mode.
        if (IsManualOrder()) OnOutputOrderManual();
        SetToolCommand(ToolSelect, false);
        return true;
    case ID_INTERNAL_RELOAD_PAGE: {
        // At a zoom other than 100 the flag is held at 1 for the length of ReloadPage and then
        // dropped; at 100 it is not touched.
        const bool zoomUpdate = m_host.GetZoom() != 100;
        if (zoomUpdate) m_bZoomUpdate = 1;
        ReloadPage();
        if (zoomUpdate) m_bZoomUpdate = 0;
        InvalidateView();
        return true;
    }
    case ID_CHANGE_TO_BODY: RetypeSelectedTextAreas(Tallowin::GleanerAreaNormal, 0); return true;
    case ID_CHANGE_TO_HEADING1:
    case ID_CHANGE_TO_HEADING2:
    case ID_CHANGE_TO_HEADING3:
    case ID_CHANGE_TO_HEADING4:
    case ID_CHANGE_TO_HEADING5:
    // Turns the command into an area type from 1 to 6: for the third heading, an offset of 2 plus
    // 1 gives 3. The second argument, 0, goes with every retype except the one to a table.
    case ID_CHANGE_TO_HEADING6: RetypeSelectedTextAreas(command - ID_CHANGE_TO_HEADING1 + 1, 0); return true;
    case ID_CHANGE_TO_TABLE:
        RetypeSelectedTextAreas(Tallowin::GleanerAreaNormal, 1);
        // A single area goes straight on to its table settings. The call passes through OnCommand,
        // so the state is worked out afresh and no dialog opens if the area did not become a
        // table.
        if (m_selection.size() == 1) OnCommand(ID_TABLE_SETTINGS);
        return true;
    case ID_TABLE_SETTINGS: OnTableSettings(); return true;
    case ID_IMAGE_FORMAT_PNG:
    case ID_IMAGE_FORMAT_JPEG:
    case ID_IMAGE_FORMAT_SVG:
    case ID_IMAGE_SAVE_TEXT:
        // Each selected image is looked up by id in m_imageTrackers and changed there. The type
        // test comes first because ids are counted per list, so a text area can carry the same id
        // as an image. Saving of text is flipped for each image on its own, while the format is
        // the command's distance from the PNG command, which needs the format ids to follow the
        // order of the image type values.
        for (CAreaTracker* selected : m_selection) {
            if (!IsImageType(selected->m_area.area_type)) continue;
            for (CAreaTracker& image : m_imageTrackers) {
                if (image.m_area.id != selected->m_area.id) continue;
                if (command == ID_IMAGE_SAVE_TEXT)
                    image.m_area.save_text = image.m_area.save_text ? 0 : 1;
                else
                    image.m_area.image_type = command - ID_IMAGE_FORMAT_PNG;
            }
        }
        StoreAreaTrackers(true);
        InvalidateView();
        return true;
    case ID_AREA_NEXT: OnAreaNext(); return true;
    case ID_AREA_PREV: OnAreaPrev(); return true;
    case ID_EDIT_CLEAR: OnEditClear(); return true;
    case ID_EDIT_COPY: OnEditCopy(); return true;
    case ID_EDIT_CUT: OnEditCut(); return true;
    case ID_EDIT_PASTE: OnEditPaste(); return true;
    case ID_EDIT_SELECT_ALL: OnEditSelectAll(); return true;
    case ID_EDIT_UNDO: OnEditUndo(); return true;
    case ID_EDIT_REDO: OnEditRedo(); return true;
    case ID_VIEW_BACK: OnViewBack(); return true;
    case ID_VIEW_FORWARD: OnViewForward(); return true;
    case ID_AREA_MERGE: OnAreaMerge(); return true;
    case ID_AREA_NUMBER: OnAreaNumber(); return true;
    case ID_CHECK_RESULT: OnCheckResult(); return true;
    case ID_AREA_PROPERTIES: OnAreaProperties(); return true;
    case ID_SPLIT_LINE_ADD: OnSplitLineAdd(); return true;
    case ID_SPLIT_LINE_REMOVE: OnSplitLineRemove(); return true;
    case ID_OUTPUT_ORDER_AUTO: OnOutputOrderAuto(); return true;
    case ID_OUTPUT_ORDER_MANUAL: OnOutputOrderManual(); return true;
    case ID_OMISSION_CHECK: ToggleOmissionCheck(); return true;
    case ID_RECOGNIZE_ANALYZE: ShowRecognitionMessage(RecognizeCurrentPage(false, true)); return true;
    case ID_RECOGNIZE_OCR: ShowRecognitionMessage(RecognizeCurrentPage(true, true)); return true;
    default: return false;
    }
}

void CCorvaneView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The keypad modifier is tolerated because arrow keys may arrive with it. With Ctrl, Shift
        // or Alt the arrows go on to the bindings, which list none, and so end in the base class,
        // which scrolls.
        if (!(modifiers & ~Qt::KeypadModifier)) {
            const int key = event->key();
            MoveSelection(key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1
                                                                          : 0,
                          key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1
                                                                       : 0);
            return;
        }
        break;
    default: break;
    }
    // Modifiers are compared whole, so Ctrl+Shift+A matches neither the Ctrl+A nor the Shift+A
    // entry.
    const QKeyCombination pressed(modifiers, Qt::Key(event->key()));
    for (const KeyBinding& binding : KeyBindings()) {
        if (binding.key != pressed) continue;
        switch (binding.command) {
        // These commands belong to the frame and are passed on as a signal; the others run in the
        // view.
        case ID_FILE_SAVE_INFO:
        case ID_APP_MANUAL:
        case ID_PAGE_PREV:
        case ID_PAGE_NEXT:
        case ID_PAGE_FIRST:
        case ID_PAGE_LAST: emit frameCommandRequested(binding.command); break;
        default: OnCommand(binding.command); break;
        }
        // A bound key is used up even when its command is disabled, so it does not fall through to
        // the scroll area.
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CCorvaneView::MoveSelection(int dx, int dy) {
    // One step is a hundredth of the total view size but at least one pixel: for 850 by 1100 an
    // arrow moves 8 px sideways or 11 px up or down. Integer division would otherwise give no
    // movement below 100 px.
    const QPoint step(dx * std::max(1, m_totalSize.width() / 100), dy * std::max(1, m_totalSize.height() / 100));
    StoreAreaTrackers(true);
    ResetInvalidRegion();
    const double s = GetDisplayScale();
    const int width = m_sizePage.width(), height = m_sizePage.height();
    for (CAreaTracker* tracker : m_selection) {
        // The old rectangle is kept because the place the area leaves has to be repainted as well
        // as the one it reaches.
        const GleanerRect before = tracker->m_rect;
        InvalidateAreaRect(before);
        // The offset is applied in display scale and the result scaled back, since the step is in
        // view pixels while m_rect is in page units.
        GleanerRect r = ScaleRect(before, s, 1.0);
        r.OffsetRect(step.x(), step.y());
        r = ScaleRect(r, 1.0, s);
        // The size is taken before the edges are tested, so an area that meets the page edge is
        // pushed back whole and not cropped. On a page 1000 wide, an area moved to 970–1020 ends
        // at 950–1000.
        const int w = r.Width(), h = r.Height();
        if (r.left < 0) {
            r.left = 0;
            r.right = w;
        }
        if (r.top < 0) {
            r.top = 0;
            r.bottom = h;
        }
        if (r.right > width) {
            r.right = width;
            r.left = width - w;
        }
        if (r.bottom > height) {
            r.bottom = height;
            r.top = height - h;
        }
        tracker->m_rect = r;
        RepaintTrackerMove(*tracker, before);
    }
    StoreAreaTrackers(false);
    RepaintInvalidRegion();
}

// Selects the area with the next higher id in the same list, or else the first area of the next
// kind in the cycle that has any. With nothing selected, the search starts at "none" and so
// reaches the text areas first.
void CCorvaneView::OnAreaNext() {
    const CAreaTracker* first = m_selection.isEmpty() ? nullptr : m_selection.front();
    const int type = first ? first->m_area.area_type : -1;
    const int id = first ? first->m_area.id : -1;
    // Drops just the pointers; the trackers stay in their lists, and type and id were read
    // beforehand.
    m_selection.clear();
    CAreaTracker* found = nullptr;
    if (first) {
        // The list must be in ascending order of id, as OnAreaNumber and OnOutputOrderAuto leave
        // it, for the first higher id to be the nearest one.
        for (CAreaTracker& tracker : GetTrackerList(type))
            if (tracker.m_area.id > id) {
                found = &tracker;
                break;
            }
    }
    if (!found) {
        const int start = CycleIndex(first ? type : -1);
        // A heading that is the last of its list ends the cycle.
        if (start >= 0) {
            // Visits the five other entries and never the starting one. From the last exclusion
            // range (index 4), k = 1 lands on the "none" entry and is passed over, and k = 2 wraps
            // to the text areas. If no other kind has areas, nothing is found and the selection
            // stays empty.
            for (int k = 1; k < cycleLength; ++k) {
                const int t = cycleTypes[(start + k) % cycleLength];
                if (t < 0) continue;
                TrackerList& list = GetTrackerList(t);
                if (!list.empty()) {
                    found = &list.front();
                    break;
                }
            }
        }
    }
    if (found) {
        m_selection.append(found);
        InvalidateView();
    }
}

// Mirrors OnAreaNext: the nearest lower id in the same list, or else the last area of the previous
// kind that has any.
void CCorvaneView::OnAreaPrev() {
    const CAreaTracker* first = m_selection.isEmpty() ? nullptr : m_selection.front();
    int type = first ? first->m_area.area_type : -1;
    int id = first ? first->m_area.id : -1;
    // Id 1 is the first of its list, so the search for a lower id is skipped. A body area also
    // takes the place of "none" in the cycle: starting from index 5, the loop below can come round
    // to the text list itself, so on a page with just text areas the first one leads to the last.
    // An image with id 1 keeps index 1 and goes to the last text area.
    if (id == 1) {
        id = -1;
        if (type == Tallowin::GleanerAreaNormal) type = -1;
    }
    m_selection.clear();
    CAreaTracker* found = nullptr;
    if (first && id != -1) {
        TrackerList& list = GetTrackerList(type);
        // Walking backwards makes the first lower id the nearest one before the current area.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (it->m_area.id < id) {
                found = &*it;
                break;
            }
    }
    if (!found) {
        const int start = CycleIndex(type);
        if (start >= 0) {
            for (int k = 1; k < cycleLength; ++k) {
                // Adding cycleLength keeps the dividend from going negative: for start 0 and k = 1
                // it gives 5, where −1 % 6 would be −1 and index outside the array.
                const int t = cycleTypes[(start - k + cycleLength) % cycleLength];
                if (t < 0) continue;
                TrackerList& list = GetTrackerList(t);
                if (!list.empty()) {
                    found = &list.back();
                    break;
                }
            }
        }
    }
    if (found) {
        m_selection.append(found);
        InvalidateView();
    }
}

// Gives the menu index that CreateContextMenu expects: 0 for text, 1 for an image, 2 for a
// paragraph break, 3 for either range. The result is −1 when the tool has no area menu or the
// point is on no selected area; areas that are not selected are not tested.
int CCorvaneView::ContextMenuIndexAt(QPoint client) {
    const int mode = ToolMode();
    if (!((mode >= ToolSelect && mode <= ToolHeading6) || mode == ToolOmissionCheck)) return -1;
    const CViewTransform t = Transform();
    for (CAreaTracker* tracker : m_selection) {
        if (tracker->HitTestArea(client, t, GetSelectedArea() == tracker) == HitNothing) continue;
        // Remembered for FocusedTracker, through which copy, merge and properties find the area
        // that was clicked.
        m_nFocusedId = tracker->m_area.id;
        const int type = tracker->m_area.area_type;
        if (IsTextType(type)) {
            // The split-line commands run after the menu has closed, so the place of the click is
            // kept here for them to find the divider or border.
            if (tracker->m_area.is_table) m_ptContext = client;
            return 0;
        }
        if (type == Tallowin::GleanerAreaImage) return 1;
        if (type == Tallowin::GleanerAreaBreak) return 2;
        if (type == Tallowin::GleanerAreaBorder || type == Tallowin::GleanerAreaExclude) return 3;
        return -1;
    }
    return -1;
}

// An index outside 0 to 3 gives the output order menu, which contextMenuEvent does not reach
// because it stops at a negative index. The caller decides how long the menu lives.
QMenu* CCorvaneView::CreateContextMenu(int index, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The enabled state is a snapshot taken while the menu is built; triggering goes through
    // OnCommand, which tests it again.
    auto add = [this](QMenu* m, const QString& caption, int command) {
        QAction* action = m->addAction(caption);
        action->setEnabled(GetCommandState(command).enabled);
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    };
    auto editItems = [&](QMenu* m) {
        add(m, QStringLiteral("元に戻す(&U)"), ID_EDIT_UNDO);
        add(m, QStringLiteral("やり直し(&R)"), ID_EDIT_REDO);
        m->addSeparator();
        add(m, QStringLiteral("貼り付け(&P)"), ID_EDIT_PASTE);
        add(m, QStringLiteral("コピー(&C)"), ID_EDIT_COPY);
        add(m, QStringLiteral("切り取り(&X)"), ID_EDIT_CUT);
        add(m, QStringLiteral("削除(&D)"), ID_EDIT_CLEAR);
    };
    switch (index) {
    case 0: {
        menu->setTitle(QStringLiteral("テキスト領域"));
        editItems(menu);
        menu->addSeparator();
        QMenu* body = menu->addMenu(QStringLiteral("「本文」"));
        add(body, QStringLiteral("「本文」"), ID_CHANGE_TO_BODY);
        add(body, QStringLiteral("「表」"), ID_CHANGE_TO_TABLE);
        QMenu* heading = menu->addMenu(QStringLiteral("「見出し」"));
        static const char16_t* digits[] = {u"１", u"２", u"３", u"４", u"５", u"６"};
        // Label and command advance together: i = 2 shows the third digit and sends the third
        // heading command, so the heading ids must be consecutive.
        for (int i = 0; i < 6; ++i)
            add(heading, QStringLiteral("「見出し") + QString::fromUtf16(digits[i]) + QStringLiteral("」"),
                ID_CHANGE_TO_HEADING1 + i);
        menu->addSeparator();
        add(menu, QStringLiteral("枠の番号の変更(&O)"), ID_AREA_NUMBER);
        menu->addSeparator();
        add(menu, QStringLiteral("抽出結果を確認(&E)"), ID_CHECK_RESULT);
        menu->addSeparator();
        add(menu, QStringLiteral("表の設定(&T)"), ID_TABLE_SETTINGS);
        add(menu, QStringLiteral("分割線を追加(&I)"), ID_SPLIT_LINE_ADD);
        add(menu, QStringLiteral("分割線を削除(&L)"), ID_SPLIT_LINE_REMOVE);
        menu->addSeparator();
        add(menu, QStringLiteral("結合(&J)"), ID_AREA_MERGE);
        menu->addSeparator();
        add(menu, QStringLiteral("プロパティ(&S)"), ID_AREA_PROPERTIES);
        break;
    }
    case 1:
        menu->setTitle(QStringLiteral("画像領域"));
        editItems(menu);
        menu->addSeparator();
        add(menu, QStringLiteral("枠の番号の変更(&O)"), ID_AREA_NUMBER);
        menu->addSeparator();
        add(menu, QStringLiteral("プロパティ(&S)"), ID_AREA_PROPERTIES);
        break;
    case 2:
        menu->setTitle(QStringLiteral("段落区切り"));
        editItems(menu);
        break;
    case 3:
        menu->setTitle(QStringLiteral("抽出範囲"));
        editItems(menu);
        break;
    default:
        menu->setTitle(QStringLiteral("抽出順序指定"));
        add(menu, QStringLiteral("自動設定(&A)"), ID_OUTPUT_ORDER_AUTO);
        add(menu, QStringLiteral("手動設定(&S)"), ID_OUTPUT_ORDER_MANUAL);
        break;
    }
    return menu;
}

void CCorvaneView::contextMenuEvent(QContextMenuEvent* event) {
    const int index = ContextMenuIndexAt(event->pos());
    if (index < 0) return;
    QMenu* menu = CreateContextMenu(index, this);
    // popup() returns at once, so the menu cannot live on the stack; it deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace CorvaneView
