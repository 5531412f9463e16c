#include "kolt_image.h"

#include "kolt_error.h"
#include "kolt_lib.h"
#include "tesselin/KOLT_Converter.h"

namespace KOLT_ANALYZER {

CKOLT_Image::CKOLT_Image(int imageId, int serialNumber, const CQXPW_Image& source,
                         icu::UnicodeString path, int index, CKOLT_Lib* writer) {
    try {
        kind = KOLT_KIND_IMAGE;
        id = imageId;
        x0 = source.x0;
        y0 = source.y0;
        x1 = source.x1;
        y1 = source.y1;
        pageNo = source.pageNo;
        formNo = source.formObjNo;
        opeNo = source.opeNo;
        serial = serialNumber;
        imageKind = source.imageKind;
        state = source.state;
        a = source.matrix.a;
        b = source.matrix.b;
        c = source.matrix.c;
        d = source.matrix.d;
        e = source.matrix.e;
        f = source.matrix.f;
        pixelWidth = source.width;
        pixelHeight = source.height;
        objectNo = source.objectNo;
        clips = source.clips;
        colorSpace = source.colorSpace;
        filePath = std::move(path);
        fileIndex = index;

        if (!writer)
            return;
        const size_t size = source.data && source.dataSize > 0 ? static_cast<size_t>(source.dataSize) : 0;
        if (!writer->WriteOutFile(filePath, source.data, size))
            KOLT_THROW(KOLT_DOCUMENT_WRITE_ERROR);
    } catch (const CKOLT_ANALYZER_Error&) {
        throw;
    } catch (const std::exception&) { // memory, mostly
        KOLT_THROW(KOLT_OTHER_ERROR);
    }
}

} // namespace KOLT_ANALYZER
