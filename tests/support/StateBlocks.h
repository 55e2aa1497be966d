#pragma once

#include "engine/PluginState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string_view>

/** Plug-in state blocks beyond the restore's limits, each made from a real block's XML, so
    that they pass every other check and a refusal can come only from the limit itself. */
namespace ovelin::test::StateBlocks
{
/** The text a block holds: after the framework's header (magic and length), without the
    closing zero byte. */
inline std::string_view textOf (const juce::MemoryBlock& block)
{
    constexpr std::size_t header = 8;
    return { static_cast<const char*> (block.getData()) + header, block.getSize() - header - 1 };
}

/** The XML of a block the program wrote itself. */
inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::parseXML (juce::String::fromUTF8 (textOf (block).data(), (int) textOf (block).size()));
}

inline juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

/** The real state with its display child named displayName and given `count` empty
    child elements. */
inline juce::MemoryBlock withDisplayChildren (const juce::XmlElement& real, int count, const char* displayName)
{
    juce::XmlElement copy (real);
    auto* display = copy.getChildByName (PluginState::displayType);
    display->setTagName (displayName);
    for (int i = 0; i < count; ++i)
        display->createNewChildElement ("a");
    return blockOf (copy);
}

/** The real state with its display child holding one attribute more than the limit. */
inline juce::MemoryBlock withDisplayAttributesBeyondTheLimit (const juce::XmlElement& real)
{
    juce::XmlElement copy (real);
    auto* display = copy.getChildByName (PluginState::displayType);
    for (int i = display->getNumAttributes(); i <= PluginState::maxDisplayEntries; ++i)
        display->setAttribute ("extra" + juce::String (i), i);
    return blockOf (copy);
}

/** The real state with an attribute of `bytes` characters on its display child. */
inline juce::MemoryBlock withPadding (const juce::XmlElement& real, int bytes)
{
    juce::XmlElement copy (real);
    copy.getChildByName (PluginState::displayType)->setAttribute ("padding", juce::String::repeatedString ("x", bytes));
    return blockOf (copy);
}
} // namespace ovelin::test::StateBlocks
