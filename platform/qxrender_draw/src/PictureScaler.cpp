#include "PictureScaler.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <zlib.h>

#include "qximage/JpegRows.h"

namespace QXRenderNS {

namespace {

// The scaled samples deflated as they come, so that only the compressed stream is held.
class RowDeflater {
public:
    explicit RowDeflater(std::string& out) : m_out(out) { m_ok = deflateInit(&m_z, 1) == Z_OK; }
    ~RowDeflater() {
        if (m_ok) deflateEnd(&m_z);
    }
    RowDeflater(const RowDeflater&) = delete;
    RowDeflater& operator=(const RowDeflater&) = delete;

    void add(const uint8_t* data, size_t size) { run(data, size, Z_NO_FLUSH); }
    bool finish() {
        run(nullptr, 0, Z_FINISH);
        return m_ok;
    }

private:
    void run(const uint8_t* data, size_t size, int flush) {
        if (!m_ok) return;
        m_z.next_in = const_cast<Bytef*>(data);
        m_z.avail_in = uInt(size);
        unsigned char chunk[1 << 14];
        int result = Z_OK;
        do {
            m_z.next_out = chunk;
            m_z.avail_out = sizeof chunk;
            result = deflate(&m_z, flush);
            if (result == Z_STREAM_ERROR) {
                m_ok = false;
                return;
            }
            m_out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - m_z.avail_out);
        } while (m_z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }

    std::string& m_out;
    z_stream m_z{};
    bool m_ok = false;
};

// Rows of 8-bit samples in, rows scaled down by boxes out: each sample of the result is the mean
// of the box of samples it stands for (palette indexes: the box's first).
class BoxScaler {
public:
    BoxScaler(int inWidth, int inHeight, int components, int outWidth, int outHeight, bool pick, RowDeflater& out)
        : m_inHeight(inHeight), m_n(components), m_outWidth(outWidth), m_outHeight(outHeight), m_pick(pick),
          m_out(out), m_x0(size_t(outWidth) + 1), m_sums(size_t(outWidth) * size_t(components)),
          m_row(m_sums.size()) {
        for (int j = 0; j <= outWidth; ++j) m_x0[size_t(j)] = int(int64_t(j) * inWidth / outWidth);
    }

    void add(const uint8_t* row) {
        while (m_y >= rowEnd(m_outRow) && m_outRow < m_outHeight) emit();
        if (m_outRow >= m_outHeight) return;
        const bool first = m_rows == 0;
        for (int j = 0; j < m_outWidth; ++j) {
            const int x0 = m_x0[size_t(j)], x1 = std::max(x0 + 1, m_x0[size_t(j) + 1]);
            uint64_t* sum = &m_sums[size_t(j) * size_t(m_n)];
            if (m_pick) {
                if (first)
                    for (int k = 0; k < m_n; ++k) sum[k] = row[size_t(x0) * size_t(m_n) + size_t(k)];
                continue;
            }
            for (int x = x0; x < x1; ++x)
                for (int k = 0; k < m_n; ++k) sum[k] += row[size_t(x) * size_t(m_n) + size_t(k)];
        }
        ++m_rows;
        ++m_y;
    }

    void finish() {
        while (m_outRow < m_outHeight) emit();
    }

private:
    int rowEnd(int outRow) const {
        return std::max(int(int64_t(outRow + 1) * m_inHeight / m_outHeight), int(int64_t(outRow) * m_inHeight / m_outHeight) + 1);
    }
    void emit() {
        for (int j = 0; j < m_outWidth; ++j) {
            const int x0 = m_x0[size_t(j)], x1 = std::max(x0 + 1, m_x0[size_t(j) + 1]);
            const uint64_t count = m_pick ? 1 : uint64_t(x1 - x0) * uint64_t(std::max(m_rows, 1));
            uint64_t* sum = &m_sums[size_t(j) * size_t(m_n)];
            for (int k = 0; k < m_n; ++k) {
                m_row[size_t(j) * size_t(m_n) + size_t(k)] = uint8_t((sum[k] + count / 2) / count);
                sum[k] = 0;
            }
        }
        m_out.add(m_row.data(), m_row.size());
        m_rows = 0;
        ++m_outRow;
    }

    int m_inHeight, m_n, m_outWidth, m_outHeight;
    bool m_pick;
    RowDeflater& m_out;
    std::vector<int> m_x0; // the first column of each box, and the end of the last
    std::vector<uint64_t> m_sums;
    std::vector<uint8_t> m_row;
    int m_y = 0;      // input rows taken
    int m_rows = 0;   // input rows in the box being summed
    int m_outRow = 0; // the output row being summed
};

// Stops a decoder that goes on past the rows the image has.
struct EnoughRows : std::exception {};

// The decoded bytes of an image, taken as Poppler takes them: rows of width x components x bits,
// each padded to a byte; bytes past the last row are not wanted.
class SampleRows final : public Pipeline {
public:
    SampleRows(const ImageLayout& layout, BoxScaler& scaler)
        : Pipeline("picture samples", nullptr), m_layout(layout), m_scaler(scaler),
          m_rowBytes((size_t(layout.width) * size_t(layout.components) * size_t(layout.bitsPerComponent) + 7) / 8),
          m_samples(size_t(layout.width) * size_t(layout.components)) {
        m_row.reserve(m_rowBytes);
    }

    void write(unsigned char const* data, size_t length) override {
        while (length > 0) {
            if (m_rowsDone >= m_layout.height) throw EnoughRows();
            const size_t take = std::min(length, m_rowBytes - m_row.size());
            m_row.insert(m_row.end(), data, data + take);
            data += take;
            length -= take;
            if (m_row.size() == m_rowBytes) {
                rowDone();
                m_row.clear();
            }
        }
    }
    void finish() override {}

    // Rows the data did not hold: every bit set, as a reader past the end of the data reads.
    void fillRest() {
        m_row.resize(m_rowBytes, 0xFF);
        std::fill(m_row.begin(), m_row.end(), 0xFF);
        while (m_rowsDone < m_layout.height) rowDone();
    }

private:
    void rowDone() {
        const int bpc = m_layout.bitsPerComponent;
        const size_t count = m_samples.size();
        if (bpc == 8) {
            std::copy(m_row.begin(), m_row.begin() + long(count), m_samples.begin());
        } else if (bpc == 16) {
            for (size_t i = 0; i < count; ++i) m_samples[i] = m_row[2 * i];
        } else {
            const unsigned max = (1u << bpc) - 1;
            for (size_t i = 0; i < count; ++i) {
                const size_t bit = i * size_t(bpc);
                const unsigned v = (unsigned(m_row[bit / 8]) >> (8 - bpc - bit % 8)) & max;
                m_samples[i] = uint8_t(m_layout.indexed ? v : v * 255 / max);
            }
        }
        m_scaler.add(m_samples.data());
        ++m_rowsDone;
    }

    const ImageLayout& m_layout;
    BoxScaler& m_scaler;
    size_t m_rowBytes;
    std::vector<uint8_t> m_row;
    std::vector<uint8_t> m_samples;
    int m_rowsDone = 0;
};

bool isGeneralFilter(const std::string& name) {
    return name == "/FlateDecode" || name == "/LZWDecode" || name == "/RunLengthDecode" || name == "/ASCII85Decode" ||
           name == "/ASCIIHexDecode" || name == "/Fl" || name == "/LZW" || name == "/RL" || name == "/A85" ||
           name == "/AHx";
}

std::vector<std::string> filtersOf(QPDFObjectHandle dict) {
    std::vector<std::string> names;
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (filter.isName()) names.push_back(filter.getName());
    else if (filter.isArray())
        for (int i = 0; i < filter.getArrayNItems(); ++i) {
            QPDFObjectHandle item = filter.getArrayItem(i);
            names.push_back(item.isName() ? item.getName() : std::string());
        }
    return names;
}

// /ColorTransform of a DCT filter's parameters: -1 when not given.
int colorTransformOf(QPDFObjectHandle dict) {
    QPDFObjectHandle parms = dict.getKey("/DecodeParms");
    if (parms.isArray() && parms.getArrayNItems() > 0) parms = parms.getArrayItem(parms.getArrayNItems() - 1);
    if (!parms.isDictionary()) return -1;
    QPDFObjectHandle t = parms.getKey("/ColorTransform");
    return t.isInteger() ? (t.getIntValue() != 0 ? 1 : 0) : -1;
}

// The JPEG into the scaler, decoded reduced where its frame is the image's; the scaler is made
// once the decoded size is known (none when no frame could be read).
ScaleResult scaleJpeg(QPDFObjectHandle stream, const ImageLayout& layout, int width, int height, RowDeflater& out,
                      std::optional<BoxScaler>& scaler, std::optional<SampleRows>& rows, ImageLayout& decoded) {
    std::shared_ptr<Buffer> data = stream.getRawStreamData();
    QXImageNS::JpegRowsRequest request;
    request.expectedWidth = layout.width;
    request.expectedHeight = layout.height;
    request.expectedComponents = layout.bitsPerComponent == 8 ? layout.components : 0;
    request.minWidth = width;
    request.minHeight = height;
    request.colorTransform = colorTransformOf(stream.getDict());
    size_t rowSize = 0;
    const auto start = [&](int w, int h, int components, int reduction) {
        // A frame read whole gives its bytes one after the other, in the image's rows, as Poppler
        // reads them; a reduced one (only ever the image's own frame) gives rows of its size.
        decoded = reduction > 1 ? ImageLayout{w, h, components, 8, layout.indexed} : layout;
        rowSize = size_t(w) * size_t(components);
        scaler.emplace(decoded.width, decoded.height, decoded.components, width, height, decoded.indexed, out);
        rows.emplace(decoded, *scaler);
        return true;
    };
    const auto row = [&](const uint8_t* samples) {
        try {
            rows->write(samples, rowSize);
            return true;
        } catch (const EnoughRows&) {
            return false;
        }
    };
    const auto outcome = QXImageNS::ReadJpegRows(data->getBuffer(), data->getSize(), request, start, row);
    return outcome == QXImageNS::JpegRowsOutcome::TooCostly ? ScaleResult::TooCostly : ScaleResult::Scaled;
}

} // namespace

ScaleResult scaleImageStream(QPDFObjectHandle stream, const ImageLayout& layout, int width, int height) {
    if (!stream.isStream() || layout.width <= 0 || layout.height <= 0 || layout.components < 1 || layout.components > 32)
        return ScaleResult::NotScalable;
    const int bpc = layout.bitsPerComponent;
    if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16) return ScaleResult::NotScalable;
    QPDFObjectHandle dict = stream.getDict();
    // Colour-key masks and an index map of their own name samples as they are stored.
    if ((dict.getKey("/Mask").isArray() && bpc != 8) || (layout.indexed && !dict.getKey("/Decode").isNull()))
        return ScaleResult::NotScalable;
    const std::vector<std::string> filters = filtersOf(dict);
    const bool jpeg = filters.size() == 1 && (filters[0] == "/DCTDecode" || filters[0] == "/DCT");
    if (!jpeg && !std::all_of(filters.begin(), filters.end(), isGeneralFilter)) return ScaleResult::NotScalable;
    width = std::clamp(width, 1, layout.width);
    height = std::clamp(height, 1, layout.height);

    std::string out;
    RowDeflater deflater(out);
    std::optional<BoxScaler> scaler;
    std::optional<SampleRows> rows;
    ImageLayout decoded = layout;
    if (jpeg) {
        if (scaleJpeg(stream, layout, width, height, deflater, scaler, rows, decoded) == ScaleResult::TooCostly)
            return ScaleResult::TooCostly;
    } else {
        scaler.emplace(layout.width, layout.height, layout.components, width, height, layout.indexed, deflater);
        rows.emplace(layout, *scaler);
        try {
            stream.pipeStreamData(&*rows, 0, qpdf_dl_generalized, true, false);
        } catch (const std::exception&) {
            // Damaged data, or the rows were all there: what came is kept.
        }
    }
    if (!scaler) {
        // Unreadable data: every row as a reader past the end of the data reads it.
        scaler.emplace(layout.width, layout.height, layout.components, width, height, layout.indexed, deflater);
        rows.emplace(layout, *scaler);
    }
    rows->fillRest();
    scaler->finish();
    if (!deflater.finish()) return ScaleResult::NotScalable;
    stream.replaceStreamData(out, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    return ScaleResult::Scaled;
}

} // namespace QXRenderNS
