#include "corvane_frame/CKTMakeSortThumbThread.h"

CKTMakeSortThumbThread::CKTMakeSortThumbThread(std::shared_ptr<CRVThumbChannel> channel, ClipRenderFn render)
    : CKTMakeThumbThread(
          std::move(channel),
          [render = std::move(render)](const CRVThumbRequest& request) { return MakeResult(request, render); }, 0) {}

std::unique_ptr<CRVThumbItem> CKTMakeSortThumbThread::MakeResult(const CRVThumbRequest& request,
                                                                 const ClipRenderFn& render) {
    const CKTSrcSortThumbItem item = request.data.value<CKTSrcSortThumbItem>();
    QImage picture;
    // Text areas cost no rendering; an image area with nothing inside the range gets none.
    const bool hasClip = item.clip.right > item.clip.left && item.clip.top != item.clip.bottom;
    if (item.textFlag == 0 && hasClip && render) picture = render(item);
    // An image area without a picture (none inside the range, or the drawing failed) shows that
    // it has none rather than waiting for one.
    const bool notDrawn = item.textFlag == 0 && picture.isNull();
    auto result = std::make_unique<CRVSortThumbItem>(request.requestNo, item.pageNo, std::move(picture));
    result->notDrawn = notDrawn;
    if (item.textFlag == 1) result->strText = item.text;
    result->nTextFlag = item.textFlag;
    result->rcRect = item.rect.toQRect();
    result->nValue = item.areaId;
    return result;
}
