// The content operators of a document's areas, for the program's PDF-XML: each page is parsed
// with the content-editing library (its text with the box of every glyph, its paths, images,
// shadings and forms, the forms' own contents followed), and a character of an area is the
// glyph that shows that character where the area text put it. One page is held at a time.
#pragma once

#include "corvane_tagged_export.h"

#include <memory>

#include <QString>

#include "corvane_export/PdfxmlSources.h"
#include "gleaner/CGleanerTemplate.h"

class CORVANE_TAGGED_EXPORT CPageContentSources : public CPdfxmlSources {
public:
    // The PDF the areas were made on (the document's working copy) with its password; page
    // geometry comes from the page records of model (not owned).
    CPageContentSources(const QString& pdfPath, const QString& password, const Tallowin::CGleanerTemplate& model);
    ~CPageContentSources() override;
    CPageContentSources(const CPageContentSources&) = delete;
    CPageContentSources& operator=(const CPageContentSources&) = delete;

    // False when the document could not be opened.
    bool IsOpen() const;
    // Why it could not: a QXPDFResult (QXPDF_ERR_TOO_LARGE for a file larger than the PDF layer
    // reads, which is not read at all); 0 when it is open.
    int OpenError() const;

    bool BeginPage(int page) override;
    CContentSource FindCharacter(char16_t ch, const Tallowin::GleanerRect& box) override;
    QList<CContentSource> FindDrawing(const Tallowin::GleanerRect& rect, const QList<CContentSource>& taken) override;
    void EndPage() override;

    struct Page;

private:
    const Tallowin::CGleanerTemplate& m_model;
    struct Document;
    std::unique_ptr<Document> m_document;
    std::unique_ptr<Page> m_page;
};
