#include "corvane_frame/CAboutDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "corvane_frame/CFrameHost.h"
#include "corvane_frame/DialogControls.h"

namespace {

// Must stay plain ASCII or Latin-1, because BuildNotices reads it with fromLatin1 while the tables
// below are read as UTF-8.
const char* const kSeparator = "---------------------------------------";

// Both strings are UTF-8, as the headings start with a character outside Latin-1.
struct Component {
    const char* heading;
    // No \n belongs at the end: split would return one more, empty part, and the block would be
    // followed by two blank lines instead of one.
    const char* lines; // lines separated by \n
};

// One block per outside component the program carries or uses.
const Component kComponents[] = {
    {"●Tesseract OCR", "Copyright (C) Google LLC and the Tesseract contributors.\nLicensed under the Apache License, Version 2.0.\nhttps://github.com/tesseract-ocr/tesseract"},
    {"●libjpeg-turbo", "This software is based in part on the work of the Independent JPEG Group.\nCopyright (C) the libjpeg-turbo Project and the Independent JPEG Group.\nhttps://libjpeg-turbo.org/"},
    {"●LibTIFF", "Copyright (c) 1988-1997 Sam Leffler\nCopyright (c) 1991-1997 Silicon Graphics, Inc."},
    {"●zlib", "Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler\nhttps://zlib.net/"},
    {"●libpng", "Copyright (c) 1995-2022 The PNG Reference Library Authors.\nThe library is used as distributed; no altered version is included.\nhttp://www.libpng.org/pub/png/libpng.html"},
    {"●OpenJPEG", "Copyright (c) 2002-2014, Universite catholique de Louvain (UCL), Belgium\nCopyright (c) 2002-2014, Professor Benoit Macq and the OpenJPEG contributors.\nhttps://www.openjpeg.org/"},
    {"●Little CMS", "Copyright (c) 1998-2023 Marti Maria Saguer\nhttps://www.littlecms.com/"},
    {"●ICU (International Components for Unicode)",
     "Copyright © 1991-2022 Unicode, Inc.\n"
     "Permission is hereby granted, free of charge, to any person obtaining a copy of this software and "
     "associated documentation files (the \"Software\"), to deal in the Software without restriction, including "
     "without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell "
     "copies of the Software, and to permit persons to whom the Software is furnished to do so, subject to the "
     "following conditions:\n"
     "The above copyright notice and this permission notice shall be included in all copies or substantial "
     "portions of the Software.\n"
     "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT "
     "LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO "
     "EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN "
     "AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE "
     "OR OTHER DEALINGS IN THE SOFTWARE.\n"
     "https://icu.unicode.org/"},
    {"●FreeType", "Portions of this software are copyright (C) The FreeType Project (www.freetype.org). All rights reserved."},
    {"●QPDF", "Copyright (c) 2005-2023 Jay Berkenbilt\nLicensed under the Apache License, Version 2.0.\nhttps://qpdf.sourceforge.io/"},
    {"●Poppler", "Copyright (C) the Poppler developers and Glyph & Cog, LLC.\nhttps://poppler.freedesktop.org/"},
    {"●cairo", "Copyright (C) the cairo graphics library authors.\nhttps://www.cairographics.org/"},
    {"●libxml2", "Copyright (C) 1998-2012 Daniel Veillard. All Rights Reserved.\nhttps://gitlab.gnome.org/GNOME/libxml2"},
    {"●libzip", "Copyright (C) 1999-2022 Dieter Baron and Thomas Klausner\nhttps://libzip.org/"},
    {"●Leptonica", "Copyright (C) 2001-2023 Leptonica\nhttp://www.leptonica.org/"},
    {"●Qt", "Copyright (C) The Qt Company Ltd. and other contributors.\nUsed under the GNU Lesser General Public License version 3.\nhttps://www.qt.io/"},
};

// The first row is the heading of the section. Rows are printed one to a line with no blank lines
// between them, after the last component block.
const char* const kBrands[] = {
    "■　商標について",
    "Linux は Linus Torvalds 氏の米国およびその他の国における登録商標です。",
    "Debian は Software in the Public Interest, Inc. の登録商標です。",
    "Qt は The Qt Company Ltd. の商標です。",
    "Unicode は Unicode, Inc. の登録商標です。",
    "その他記載されている会社名、製品名は各社の登録商標または商標です。",
};

} // namespace

// With a null parent the dialog falls back to the host's main window, so it still has an owner
// window to stay above.
CAboutDlg::CAboutDlg(CFrameHost& host, QWidget* parent) : QDialog(parent ? parent : host.GetMainWindow()) {
    setWindowTitle(QStringLiteral("バージョン情報"));
    m_strNotices = BuildNotices();
    m_strVersion = host.GetVersionText();

    auto* picture = new QLabel(this);
    picture->setPixmap(MakePicture());
    picture->setAlignment(Qt::AlignCenter);
    auto* version = NameControl(new QLabel(m_strVersion, this), 340);
    version->setAlignment(Qt::AlignCenter);
    auto* maker = new QLabel(QStringLiteral("Copyright (C) Quorrel. All rights reserved."), this);
    maker->setAlignment(Qt::AlignCenter);
    m_notices = NameControl(new QPlainTextEdit(this), 344);
    m_notices->setReadOnly(true);
    m_notices->setPlainText(m_strNotices);
    // A bar that is always there keeps the wrap width the same whether or not the text overflows
    // the box.
    m_notices->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_notices->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Read-only, yet on white like a writable box.
    QPalette pal = m_notices->palette();
    pal.setColor(QPalette::Base, Qt::white);
    // Text is set together with Base: under a dark colour scheme the palette's own light text
    // would be hard to read on the forced white.
    pal.setColor(QPalette::Text, Qt::black);
    m_notices->setPalette(pal);
    auto* ok = NameControl(new QPushButton(QStringLiteral("OK"), this), 1);
    // As the default button it also answers Enter, so the dialog can be closed without the mouse.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(version);
    layout->addWidget(maker);
    // The stretch of 1 gives the notices the extra height when the dialog grows; the other rows
    // have no stretch.
    layout->addWidget(m_notices, 1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    resize(400, 640);
}

QString CAboutDlg::BuildNotices() {
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    const QString separator = QString::fromLatin1(kSeparator);
    text += separator + crlf;
    text += QStringLiteral("Corvane") + crlf;
    text += QStringLiteral("Copyright (C) Quorrel. All rights reserved.") + crlf;
    text += separator + crlf;
    // A block is the heading, its lines and a blank line. The zlib row, with one \n inside, gives
    // a heading, two lines and the blank, so four CRLF ends.
    for (const Component& c : kComponents) {
        text += QString::fromUtf8(c.heading) + crlf;
        for (const QString& line : QString::fromUtf8(c.lines).split(u'\n')) text += line + crlf;
        text += crlf;
    }
    for (const char* line : kBrands) text += QString::fromUtf8(line) + crlf;
    return text;
}

// Coordinates are fixed for a picture of 344 by 242 pixels. Later shapes cover earlier ones, so
// the order of drawing is background, shadow, page, page content, then text.
QPixmap CAboutDlg::MakePicture() {
    QPixmap pixmap(344, 242);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 242);
    sky.setColorAt(0, QColor(0x1F, 0x49, 0x7D));
    sky.setColorAt(1, QColor(0x4F, 0x81, 0xBD));
    // A new QPixmap holds undefined pixels, so this fill has to cover the whole rectangle before
    // anything else is drawn.
    p.fillRect(pixmap.rect(), sky);
    // A page with lines of text and a table, the program's subject.
    const QRectF page(40, 36, 120, 170);
    p.setPen(Qt::NoPen);
    // Black at alpha 60 of 255. The shadow goes down before the page, which then hides all of it
    // but a strip 5 pixels wide at the right and bottom.
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRect(page.translated(5, 5));
    p.setBrush(Qt::white);
    p.drawRect(page);
    p.setPen(QPen(QColor(0xC0, 0x50, 0x4D), 2));
    // The heading box and the table below are outlines only, so the white fill of the page is
    // switched off here.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(50, 48, 100, 16));
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    for (int i = 0; i < 6; ++i) p.drawLine(QPointF(52, 76 + i * 8), QPointF(i == 5 ? 110 : 148, 76 + i * 8));
    p.setPen(QPen(QColor(0x4F, 0x81, 0xBD), 1.5));
    const QRectF table(52, 130, 96, 60);
    p.drawRect(table);
    // Rules at y 150 and 170 cut the table, 60 high from y 130, into three rows of 20. The
    // vertical line at x 100 then makes two columns.
    for (int r = 1; r < 3; ++r) p.drawLine(QPointF(table.left(), table.top() + r * 20), QPointF(table.right(), table.top() + r * 20));
    p.drawLine(QPointF(table.center().x(), table.top()), QPointF(table.center().x(), table.bottom()));
    QFont title = QApplication::font();
    // Sizes are in pixels, not points, so the text keeps its proportion to the fixed rectangles
    // whatever the screen's font resolution.
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(170, 80, 170, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Corvane"));
    QFont sub = QApplication::font();
    sub.setPixelSize(12);
    p.setFont(sub);
    // The rectangle runs from x 168 to 342, just inside the picture's right edge, and longer text
    // wraps within it.
    p.drawText(QRectF(168, 124, 174, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("PDF の本文・表・画像を抽出"));
    return pixmap;
}
