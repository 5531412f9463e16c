// Rewrites a page's content without the painting operators a rendering leaves out: text,
// everything but text, artifacts or everything but artifacts. State operators stay, so what is
// kept is drawn where it was; a path whose painting goes becomes a path ended by n (its
// clipping still applies). Forms are rewritten in the same way, each once; a form drawn inside
// an artifact while artifacts are kept and the rest goes is drawn from a rewritten copy.
// Annotation appearance streams of the page are rewritten too.
#pragma once

namespace QXPDFNS {
class QXPDF;
} // namespace QXPDFNS

namespace QXRenderNS {

struct HideRules {
    bool text = false;         // leave out text-showing operators
    bool nonText = false;      // leave out paths, images, shadings and inline images
    bool artifacts = false;    // leave out what is marked as /Artifact
    bool nonArtifacts = false; // leave out what is not
    bool any() const { return text || nonText || artifacts || nonArtifacts; }
    // The four rules as bits, to tell drawings apart.
    int key() const { return int(text) | int(nonText) << 1 | int(artifacts) << 2 | int(nonArtifacts) << 3; }
};

// Rewrites page 1 of the document in memory (a toolkit copy: its annotations are bounded, see
// QXToolkitNS::PtlPages::kMaxAnnotationsRead); false when it cannot be read.
bool filterFirstPage(QXPDFNS::QXPDF& pdf, const HideRules& rules);

} // namespace QXRenderNS
