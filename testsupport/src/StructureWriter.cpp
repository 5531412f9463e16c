#include "StructureWriter.h"

#include <stdexcept>

namespace testsupport {

void StructureWriter::writeAll()
{
    writeInfo();
    writeMetadata();
    writeOutlines();
    writeNamedDestinations();
    writeThreads();
    writeEmbeddedFiles();
    writeCatalogEntries();
}

QPDFObjectHandle StructureWriter::namesDictionary()
{
    QPDFObjectHandle root = context_.pdf().getRoot();
    if (!root.getKey("/Names").isDictionary())
        root.replaceKey("/Names", QPDFObjectHandle::newDictionary());
    return root.getKey("/Names");
}

void StructureWriter::writeInfo()
{
    const auto& info = context_.state().info;
    if (info.empty())
        return;
    QPDFObjectHandle dict = context_.pdf().makeIndirectObject(QPDFObjectHandle::newDictionary());
    for (const auto& [key, raw] : info)
        dict.replaceKey("/" + key, context_.parse(raw, "/Info /" + key));
    context_.pdf().getTrailer().replaceKey("/Info", dict);
}

void StructureWriter::writeMetadata()
{
    const auto& xmp = context_.state().xmp;
    if (!xmp)
        return;
    QPDFObjectHandle stream = context_.newStream(*xmp);
    stream.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    stream.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    context_.pdf().getRoot().replaceKey("/Metadata", stream);
}

void StructureWriter::writeOutlines()
{
    if (!context_.state().outlines.empty())
        throw std::runtime_error("PdfBuilder: outlines not available yet");
}

void StructureWriter::writeNamedDestinations()
{
    if (!context_.state().namedDests.empty())
        throw std::runtime_error("PdfBuilder: named destinations not available yet");
}

void StructureWriter::writeThreads()
{
    if (!context_.state().threads.empty())
        throw std::runtime_error("PdfBuilder: threads not available yet");
}

void StructureWriter::writeEmbeddedFiles()
{
    if (!context_.state().embeddedFiles.empty())
        throw std::runtime_error("PdfBuilder: embedded files not available yet");
}

void StructureWriter::writeCatalogEntries()
{
    QPDFObjectHandle root = context_.pdf().getRoot();
    for (const auto& [key, raw] : context_.state().catalog)
        root.replaceKey("/" + key, context_.parse(raw, "catalog /" + key));
}

}  // namespace testsupport
