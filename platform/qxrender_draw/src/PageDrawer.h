// The renderer's drawing engine: poppler draws the pages into cairo, and the page images are
// made from its pixels.
#pragma once

#include "qxrender/RenderEngine.h"

namespace QXRenderNS {

// Takes a document's bytes in through open and gives its pages out as cairo drawing, raster images
// or encoded streams, all behind the RenderEngine interface. Its state sits in a private Impl,
// apart from the settings, and sole ownership of that Impl makes a drawer impossible to copy.
class PageDrawer final : public RenderEngine {
public:
    PageDrawer();
    // Must be defined where Impl is complete, since unique_ptr cannot delete an incomplete type.
    ~PageDrawer() override;

    bool open(std::shared_ptr<const std::string> bytes, const std::u16string& password,
              std::shared_ptr<SharedReading> parsed) override;
    int getPageCount() const override;
    TwipSize getPageSize(int page) const override;
    bool setPageRotation(int page, int degrees) override;
    void setSettings(const DrawSettings& settings) override;

    bool drawPage(int page, cairo_t* cr, double x, double y, double scale, bool background) override;
    bool renderPage(int page, double dpi, const std::string& sizeText, const TwipRect* clip, RasterImage& out) override;
    // ShownPage::fromTwips reads a TwipRect with y up from the page's bottom: at a page height of
    // 15840, top 15840 and bottom 14400 become 0 to 72 points down.
    bool makePngPage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                     const TwipRect& clip, std::ostream& out, bool transparent) override;
    bool drawImage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType,
                   const TwipRect& clip, DrawnImage& out, bool transparent) override;
    bool makeJpegPage(int page, int dpi, const std::string& sizeText, int pageHeight, int colorType, int quality,
                      const TwipRect& clip, std::ostream& out, bool transparent) override;
    bool makeBmpPage(int page, int dpi, const std::string& sizeText, const TwipRect* clip, std::ostream& out) override;
    bool makeSvgPage(int page, const TwipRect& clip, std::ostream& out) override;
    bool keepPageImage(int page, int dpi, const std::string& sizeText, int pageHeight, const TwipRect& region) override;
    void dropPageImage() override;
    DrawFailure lastFailure() const override;
    // boundPictures makes such records for pictures it blanks instead of refusing the page, with
    // tooCostly marking a refusal over decoding memory.
    const std::vector<LeftOutPicture>& leftOut() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    DrawSettings m_settings;
};

} // namespace QXRenderNS
