// The area-thumbnail worker of manual output order: for each request of the area control (the
// thumbnails in view first) it hands a text area its label and has an image area's part of
// the page drawn, from the copy of the work the request carries.
#pragma once

#include "corvane_frame_export.h"

#include "corvane_frame/CKTMakeThumbThread.h"
#include "corvane_frame/CKTSortData.h"

class CORVANE_FRAME_EXPORT CKTMakeSortThumbThread : public CKTMakeThumbThread {
public:
    // Draws the clip of an image area, turned by the item's rotation, at the thumbnail width;
    // called on the worker's thread. A null image tells that the area's picture could not be
    // drawn, which its thumbnail then shows.
    using ClipRenderFn = std::function<QImage(const CKTSrcSortThumbItem&)>;

    CKTMakeSortThumbThread(std::shared_ptr<CRVThumbChannel> channel, ClipRenderFn render);

    // The result of one request (exposed for the worker's own use and its tests).
    static std::unique_ptr<CRVThumbItem> MakeResult(const CRVThumbRequest& request, const ClipRenderFn& render);
};
