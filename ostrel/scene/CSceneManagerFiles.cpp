// Scene description files of the scene manager: an "ostrel_scene" XML tree with one "node" element
// per node (attributes, materials, animators, user data, children), written and read through the
// engine's XML writer and reader and its attribute XML form.
#include "ostrel/io/CXMLAttributes.h"
#include "ostrel/io/IAttribute.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ISceneNodeAnimator.h"
#include "ostrel/scene/ISceneNodeAnimatorFactory.h"
#include "ostrel/scene/ISceneNodeFactory.h"
#include "ostrel/scene/ISceneUserDataSerializer.h"
#include <cwchar>

namespace ostrel
{
namespace scene
{
namespace
{
// These names are shared by the writer and the reader; the reader matches element names exactly,
// so an element under another name is reported as unknown or passed over.
const wchar_t* const SceneTag = L"ostrel_scene";
const wchar_t* const NodeTag = L"node";
const wchar_t* const TypeAttribute = L"type";
const wchar_t* const AttributesTag = L"attributes";
const wchar_t* const MaterialsTag = L"materials";
const wchar_t* const AnimatorsTag = L"animators";
const wchar_t* const UserDataTag = L"userData";

// Nodes nested deeper than this are read without being created: each level costs a stack frame,
// and a file of nothing but opening tags must not exhaust the stack.
const u32 MaxSceneFileDepth = 256;

bool is(const wchar_t* name, const wchar_t* tag)
{
    return name && std::wcscmp(name, tag) == 0;
}

// The type code's four characters, for a node that no factory names.
core::stringc typeCodeText(E_SCENE_NODE_TYPE type)
{
    core::stringc text;
    for (int i = 0; i < 4; ++i)
        text += static_cast<char>((static_cast<u32>(type) >> (8 * i)) & 0xff);
    return text;
}
} // namespace

// Opens the file through the file system, hands it to the stream overload and drops it whatever
// that returns; a missing file system, name or file gives false before anything is written.
bool CSceneManager::saveScene(const char* fileName, ISceneUserDataSerializer* userDataSerializer)
{
    if (!FileSystem || !fileName) return false;
    io::IWriteFile* file = FileSystem->createAndWriteFile(fileName, false);
    if (!file) return false;
    const bool saved = saveScene(file, userDataSerializer);
    file->drop();
    return saved;
}

bool CSceneManager::saveScene(io::IWriteFile* file, ISceneUserDataSerializer* userDataSerializer)
{
    if (!file || !FileSystem) return false;
    io::IXMLWriter* writer = FileSystem->createXMLWriter(file);
    if (!writer) return false;
    writer->writeXMLHeader();
    writeSceneNode(writer, Root, userDataSerializer);
    writer->drop();
    return true;
}

// Writes one element per node, in the order attributes, materials, animators, user data, children,
// closing tag. Root becomes the scene element without a type attribute; every other node gets a
// type attribute that readSceneNode hands to the factories. A debug object returns before writing,
// so its whole subtree is left out.
void CSceneManager::writeSceneNode(io::IXMLWriter* writer, const ISceneNode* node,
                                   ISceneUserDataSerializer* userDataSerializer)
{
    if (!writer || !node || node->isDebugObject()) return;

    const bool isRoot = node == Root;
    const wchar_t* element = isRoot ? SceneTag : NodeTag;
    if (isRoot)
        writer->writeElement(SceneTag, false);
    else
    {
        const char* typeName = nullptr;
        // Factories are asked from the last registered to the first, the same order readSceneNode
        // uses, so a later factory's name wins when two know the same type.
        for (size_t i = SceneNodeFactoryList.size(); i-- > 0 && !typeName;)
            typeName = SceneNodeFactoryList[i]->getCreateableSceneNodeTypeName(node->getType());
        // With no factory name, the four characters of the type code are written; on load such a
        // node is created only if some factory accepts that text.
        const core::stringw type =
            io::attr::widen(typeName ? core::stringc(typeName) : typeCodeText(node->getType()));
        writer->writeElement(NodeTag, false, TypeAttribute, type.c_str());
    }
    writer->writeLineBreak();
    writer->writeLineBreak();

    // One attribute set serves the node and then, cleared each time, every animator; it is dropped
    // only after the children are written.
    io::IAttributes* attributes = FileSystem->createEmptyAttributes(Driver);
    node->serializeAttributes(attributes, nullptr);
    if (attributes->getAttributeCount() != 0 || attributes->getGroupsCount() != 0)
    {
        io::CXMLAttributesWriter(writer, true).write(attributes);
        writer->writeLineBreak();
    }

    if (node->getMaterialCount() != 0 && Driver)
    {
        writer->writeElement(MaterialsTag, false);
        writer->writeLineBreak();
        writer->writeClosingTag(MaterialsTag);
        writer->writeLineBreak();
    }

    if (!node->getAnimators().empty())
    {
        writer->writeElement(AnimatorsTag, false);
        writer->writeLineBreak();
        for (ISceneNodeAnimator* animator : node->getAnimators())
        {
            attributes->clear();
            const char* typeName = nullptr;
            // Animator factories are asked first to last, unlike node factories; an animator that
            // no factory names is saved with an empty Type.
            for (size_t i = 0; i < SceneNodeAnimatorFactoryList.size() && !typeName; ++i)
                typeName = SceneNodeAnimatorFactoryList[i]->getCreateableSceneNodeAnimatorTypeName(
                    animator->getType());
            // Type is added before the animator's own attributes so that each block carries it;
            // readAnimators picks the factory by this name.
            attributes->addString("Type", typeName ? typeName : "");
            animator->serializeAttributes(attributes, nullptr);
            io::CXMLAttributesWriter(writer, true).write(attributes);
        }
        writer->writeClosingTag(AnimatorsTag);
        writer->writeLineBreak();
    }

    // A section is written only when the serializer returns a set for this node, and that set is
    // dropped after writing.
    if (userDataSerializer)
        if (io::IAttributes* userData = userDataSerializer->getUserDataToSave(const_cast<ISceneNode*>(node)))
        {
            writer->writeLineBreak();
            writer->writeElement(UserDataTag, false);
            writer->writeLineBreak();
            io::CXMLAttributesWriter(writer, true).write(userData);
            writer->writeClosingTag(UserDataTag);
            writer->writeLineBreak();
            writer->writeLineBreak();
            userData->drop();
        }

    // Children are written inside this element before it closes, so the file's nesting repeats the
    // tree and each child's parent is restored on load.
    for (const ISceneNode& child : node->getChildren())
        writeSceneNode(writer, &child, userDataSerializer);

    attributes->drop();
    writer->writeClosingTag(element);
    writer->writeLineBreak();
    writer->writeLineBreak();
}

bool CSceneManager::loadScene(const char* fileName, ISceneUserDataSerializer* userDataSerializer)
{
    io::IReadFile* file = FileSystem && fileName ? FileSystem->createAndOpenFile(fileName) : nullptr;
    if (!file)
    {
        os::Printer::log("Unable to open scene file", fileName ? fileName : "", ELL_ERROR);
        return false;
    }
    const bool loaded = loadScene(file, userDataSerializer);
    file->drop();
    return loaded;
}

// Returns true whenever a reader can be made, even if the file holds no scene element or no node
// could be created.
bool CSceneManager::loadScene(io::IReadFile* file, ISceneUserDataSerializer* userDataSerializer)
{
    if (!file || !FileSystem)
    {
        os::Printer::log("Unable to open scene file", ELL_ERROR);
        return false;
    }
    io::IXMLReader* reader = FileSystem->createXMLReader(file);
    if (!reader)
    {
        os::Printer::log("Scene is not a valid XML file", file->getFileName(), ELL_ERROR);
        return false;
    }
    SceneFileDepth = 0;
    // Every top-level item is handed on with no parent: only the scene element binds to Root, and
    // any other item is read with no node until the next node or scene closing tag.
    while (reader->read())
        readSceneNode(reader, nullptr, userDataSerializer);
    reader->drop();
    return true;
}

// Binds the element just read to a node, then reads forward to its closing tag, applying each
// section to that node and recursing for child elements. A node element under a parent is created
// by the factories from its type attribute, and a scene element with no parent is Root; when
// neither applies, the content is read but applied to nothing.
void CSceneManager::readSceneNode(io::IXMLReader* reader, ISceneNode* parent,
                                  ISceneUserDataSerializer* userDataSerializer)
{
    if (!reader) return;

    ISceneNode* node = nullptr;
    const bool isElement = reader->getNodeType() == io::EXN_ELEMENT;
    if (parent)
    {
        if (isElement && is(reader->getNodeName(), NodeTag))
        {
            const core::stringc typeName = io::attr::narrow(reader->getAttributeValueSafe(TypeAttribute));
            for (size_t i = SceneNodeFactoryList.size(); i-- > 0 && !node;)
                node = SceneNodeFactoryList[i]->addSceneNode(typeName.c_str(), parent);
            // Children of a node that could not be created are read with a null parent, so their
            // node elements create nothing and the subtree is read past.
            if (!node)
                os::Printer::log("Could not create scene node of unknown type", typeName.c_str(),
                                 ELL_INFORMATION);
        }
    }
    else if (isElement && is(reader->getNodeName(), SceneTag))
        node = Root;

    // An empty element has no content: its end is the next item. Nodes nested too deeply are read past
    // here, counted instead of recursed into, so that no depth of nesting costs more stack.
    ++SceneFileDepth;
    // Counts too-deep node elements still open; while it is above zero, every section found is
    // applied to nothing.
    u32 skippedOpen = 0;
    while (reader->read())
    {
        const io::EXML_NODE kind = reader->getNodeType();
        const wchar_t* name = reader->getNodeName();
        // Any node or scene closing tag ends this node once no skipped element is still open; it
        // is not matched by name against the opening tag.
        if (kind == io::EXN_ELEMENT_END && (is(name, NodeTag) || is(name, SceneTag)))
        {
            if (skippedOpen == 0) break;
            --skippedOpen;
            continue;
        }
        if (kind != io::EXN_ELEMENT) continue;
        ISceneNode* target = skippedOpen ? nullptr : node;
        if (is(name, AttributesTag))
        {
            io::IAttributes* attributes = FileSystem->createEmptyAttributes(Driver);
            io::CXMLAttributesReader(reader, true).read(attributes);
            if (target) target->deserializeAttributes(attributes, nullptr);
            attributes->drop();
        }
        else if (is(name, MaterialsTag))
            readMaterials(reader, target);
        else if (is(name, AnimatorsTag))
            readAnimators(reader, target);
        else if (is(name, UserDataTag))
            readUserData(reader, target, userDataSerializer);
        else if ((is(name, NodeTag) || is(name, SceneTag)) && SceneFileDepth < MaxSceneFileDepth)
            readSceneNode(reader, node, userDataSerializer);
        else if (is(name, NodeTag) || is(name, SceneTag))
        {
            // The warning is logged only when skipping starts, not for every deeper element of the
            // same run.
            if (skippedOpen == 0)
                os::Printer::log("Scene file nests nodes too deeply; the deeper ones are skipped",
                                 ELL_WARNING);
            ++skippedOpen;
        }
        else
            os::Printer::log("Found unknown element in ostrel scene file", io::attr::narrow(name).c_str(),
                             ELL_INFORMATION);
    }
    --SceneFileDepth;

    // onNodeLoaded comes after the node's whole content and all its children have been read, and
    // it is called for Root too.
    if (node && userDataSerializer) userDataSerializer->onNodeLoaded(node);
}

void CSceneManager::readMaterials(io::IXMLReader* reader, ISceneNode*)
{
    while (reader->read())
    {
        if (reader->getNodeType() == io::EXN_ELEMENT_END && is(reader->getNodeName(), MaterialsTag)) break;
        if (reader->getNodeType() == io::EXN_ELEMENT && is(reader->getNodeName(), AttributesTag))
        {
            // Materials are not restored from scene files; the block is read past.
            io::IAttributes* attributes = FileSystem->createEmptyAttributes(Driver);
            io::CXMLAttributesReader(reader, false).read(attributes);
            attributes->drop();
        }
    }
}

// Each attributes block inside the animators element is one animator. Its Type string chooses the
// factory, the first factory that returns an animator gets the block's attributes, and this
// reference is then dropped. With no node, or no factory for the type, the block is read and
// discarded.
void CSceneManager::readAnimators(io::IXMLReader* reader, ISceneNode* node)
{
    while (reader->read())
    {
        if (reader->getNodeType() == io::EXN_ELEMENT_END && is(reader->getNodeName(), AnimatorsTag)) break;
        if (reader->getNodeType() != io::EXN_ELEMENT || !is(reader->getNodeName(), AttributesTag)) continue;
        io::IAttributes* attributes = FileSystem->createEmptyAttributes(Driver);
        io::CXMLAttributesReader(reader, false).read(attributes);
        if (node)
        {
            const core::stringc typeName = attributes->getString("Type");
            for (ISceneNodeAnimatorFactory* factory : SceneNodeAnimatorFactoryList)
                if (ISceneNodeAnimator* animator = factory->createSceneNodeAnimator(typeName.c_str(), node))
                {
                    animator->deserializeAttributes(attributes, nullptr);
                    animator->drop();
                    break;
                }
        }
        attributes->drop();
    }
}

// Each attributes block inside userData is passed to the serializer with its node, so several
// blocks give several calls; with no node or no serializer the blocks are read and discarded.
void CSceneManager::readUserData(io::IXMLReader* reader, ISceneNode* node,
                                 ISceneUserDataSerializer* userDataSerializer)
{
    while (reader->read())
    {
        if (reader->getNodeType() == io::EXN_ELEMENT_END && is(reader->getNodeName(), UserDataTag)) break;
        if (reader->getNodeType() != io::EXN_ELEMENT || !is(reader->getNodeName(), AttributesTag)) continue;
        io::IAttributes* attributes = FileSystem->createEmptyAttributes(Driver);
        io::CXMLAttributesReader(reader, false).read(attributes);
        if (node && userDataSerializer) userDataSerializer->onUserDataLoaded(node, attributes);
        attributes->drop();
    }
}
} // namespace scene
} // namespace ostrel
