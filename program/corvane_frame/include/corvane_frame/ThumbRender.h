// The render functions the thumbnail workers draw with: calls on the program's renderer
// document, each made under the lock that every user of that document takes.
#pragma once

#include "corvane_frame_export.h"

#include <mutex>

#include "corvane_frame/CKTMakeSortThumbThread.h"
#include "corvane_frame/CKTMakeThumbThread.h"

namespace QXRenderNS {
class PDFDocument;
}

// A page unrotated at the request's width (its height in proportion). renderer may be null or
// closed (no picture then); it and the lock must outlive every worker given the function.
CORVANE_FRAME_EXPORT CKTMakeThumbThread::RenderFn MakePageThumbRender(QXRenderNS::PDFDocument* renderer, std::mutex& lock);

// The clip of an image area, with the page turned by the item's rotation, at the item's width.
CORVANE_FRAME_EXPORT CKTMakeSortThumbThread::ClipRenderFn MakeAreaThumbRender(QXRenderNS::PDFDocument* renderer, std::mutex& lock);
