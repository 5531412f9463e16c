// Records drawing calls as an enhanced metafile in memory, the way a metafile device context
// would, and keeps the header's bookkeeping (bounds, record count, object handles).
//
// Coordinates are logical units; the mapping mode stays MM_TEXT, so a logical unit is a device
// unit of the reference device once the world transform is applied.
#pragma once

#include "qxemf_export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qxemf/QXEmfByteSink.h"
#include "qxemf/QXEmfTypes.h"

namespace QXEMFNS {

class QXEMF_EXPORT QXEmfWriter {
public:
    explicit QXEmfWriter(const QXEmfDevice& device);

    const QXEmfDevice& device() const { return m_device; }

    // Objects. A create call returns the object's index in the handle table (1 and up), or 0
    // when the object cannot be recorded (a pen with more than 16 style entries).
    uint32_t extCreatePen(const QXEmfPen& pen);
    uint32_t createSolidBrush(uint32_t colorRef);
    uint32_t extCreateFontIndirectW(const QXEmfLogFont& font);
    // False for an index that names no live object (stock objects are always live).
    bool selectObject(uint32_t index);
    // False for a stock object, an unknown index, or an object that is still selected.
    bool deleteObject(uint32_t index);

    // Device-context state.
    void setMapMode(uint32_t mode);
    void setPolyFillMode(uint32_t mode);
    void setBkMode(uint32_t mode);
    void setTextAlign(uint32_t align);
    void setTextColor(uint32_t colorRef);
    void setStretchBltMode(uint32_t mode);
    void saveDC();
    // Restores the state saved `-relative` levels up (relative < 0). False, recording
    // nothing, when there are not that many saved states.
    bool restoreDC(int32_t relative = -1);
    void setWorldTransform(const QXEmfXForm& xform);
    void modifyWorldTransform(const QXEmfXForm& xform, uint32_t mode);
    const QXEmfXForm& worldTransform() const { return m_state.xform; }
    int saveDepth() const { return int(m_saved.size()); }

    // Paths. Figures between beginPath and endPath make up the current path.
    void beginPath();
    void endPath();
    void abortPath();
    void closeFigure();
    void moveTo(QXEmfPoint p);
    void lineTo(QXEmfPoint p);
    // Cubic Béziers from the current position; the count must be a multiple of 3 (the rest
    // is ignored). Written with 16-bit points when every coordinate fits.
    void polyBezierTo(const std::vector<QXEmfPoint>& points);
    void strokePath();
    void fillPath();
    void strokeAndFillPath();
    // Combines the clipping region with the current path under the polygon fill mode in force.
    void selectClipPath(uint32_t regionMode);
    bool inPath() const { return m_inPath; }

    // Draws `dib` into the rectangle (x, y, cx, cy) in logical units.
    void stretchDIBits(int32_t x, int32_t y, int32_t cx, int32_t cy, const QXEmfDib& dib);

    // Draws `text` at `reference` with the selected font. `dx` holds one advance per UTF-16
    // unit, or two (x, y) when `options` has ETO_PDY; missing advances are written as 0.
    void extTextOutW(QXEmfPoint reference, const std::u16string& text, const std::vector<int32_t>& dx,
                     uint32_t options = 0);

    // Bounds of everything drawn so far, in device units; empty as (0, 0, -1, -1).
    QXEmfRect bounds() const;
    // Records written so far, without the header and the end-of-file record.
    uint32_t recordCount() const { return m_recordCount; }

    // The complete metafile: header, records, end-of-file record. Without `frame` (in .01 mm)
    // the frame is derived from the bounds. The description (application and picture name,
    // each ending in U+0000) is optional. The writer can go on recording afterwards.
    std::vector<uint8_t> finish(const std::optional<QXEmfRect>& frame = std::nullopt,
                                const std::u16string& description = {}) const;

private:
    enum class ObjectKind {
        Free,
        Pen,
        Brush,
        Font
    };
    struct Object {
        ObjectKind kind = ObjectKind::Free;
        double extent = 0; // a pen's width or a font's height, logical units
    };
    struct Box {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool set = false;
        void add(double x, double y);
        void add(const Box& b);
        void inflate(double d);
        void intersect(const Box& b);
    };
    struct State {
        QXEmfXForm xform;
        std::optional<Box> clip; // device-space box of the clipping region; none = unclipped
        uint32_t pen = BLACK_PEN;
        uint32_t brush = WHITE_BRUSH;
        uint32_t font = DEVICE_DEFAULT_FONT;
        uint32_t polyFillMode = ALTERNATE;
    };

    void begin(uint32_t type, uint32_t size);

    uint32_t allocateObject(ObjectKind kind, double extent = 0);
    bool isLive(uint32_t index) const;
    void recordState(uint32_t type, uint32_t value);

    Box deviceBox(const std::vector<QXEmfPoint>& logical) const;
    static QXEmfRect toRect(const Box& b);
    double penDeviceWidth() const;
    void addDrawn(Box b);
    void addPathPoint(QXEmfPoint p);
    void paintPath(uint32_t type, bool stroke);

    QXEmfDevice m_device;
    QXEmfByteSink m_out; // records after the header
    uint32_t m_recordCount = 0;
    std::vector<Object> m_objects{Object{}}; // slot 0 is reserved
    uint32_t m_handleCount = 1;
    State m_state;
    std::vector<State> m_saved;
    QXEmfPoint m_position;
    bool m_inPath = false;
    bool m_pathClosed = false; // endPath was called and the path is unused
    Box m_path;
    Box m_drawn;
};

} // namespace QXEMFNS
