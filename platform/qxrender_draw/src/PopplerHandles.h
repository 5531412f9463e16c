// Owning handles of poppler-glib and cairo objects.
#pragma once

#include <memory>

#include <cairo.h>
#include <glib-object.h>
#include <poppler.h>

namespace QXRenderNS {

// Serves documents and pages alike, both being GObjects. It gives up one reference, so a handle
// must be given a reference of its own, not a borrowed one.
struct GObjectUnref {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
struct GBytesUnref {
    void operator()(GBytes* p) const {
        if (p) g_bytes_unref(p);
    }
};
// Surfaces are reference counted: a cairo context still drawing on this one keeps it alive after
// the handle is gone.
struct CairoSurfaceDestroy {
    void operator()(cairo_surface_t* p) const {
        if (p) cairo_surface_destroy(p);
    }
};
struct CairoDestroy {
    void operator()(cairo_t* p) const {
        if (p) cairo_destroy(p);
    }
};

using PopplerDocPtr = std::unique_ptr<PopplerDocument, GObjectUnref>;
using PopplerPagePtr = std::unique_ptr<PopplerPage, GObjectUnref>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDestroy>;
using CairoPtr = std::unique_ptr<cairo_t, CairoDestroy>;

} // namespace QXRenderNS
