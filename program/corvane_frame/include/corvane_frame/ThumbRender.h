// The render functions the thumbnail workers draw with: calls on the program's renderer
// document, each made under its lock.
#pragma once

#include "corvane_frame_export.h"

#include "corvane_frame/CKTMakeSortThumbThread.h"
#include "corvane_frame/CKTMakeThumbThread.h"

class CSharedRenderer;

// A page unrotated at the request's width (its height in proportion). The renderer may hold no
// document or a closed one (no picture then); it must outlive every worker given the function.
CORVANE_FRAME_EXPORT CKTMakeThumbThread::RenderFn MakePageThumbRender(CSharedRenderer& renderer);

// The clip of an image area, with the page turned by the item's rotation, at the item's width.
CORVANE_FRAME_EXPORT CKTMakeSortThumbThread::ClipRenderFn MakeAreaThumbRender(CSharedRenderer& renderer);
