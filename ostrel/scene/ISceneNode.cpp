/*
 * Base of every scene node. It holds the local position, rotation quaternion and scale, builds the
 * relative and absolute matrices from them, and owns its children and animators. Setters only
 * raise change flags: getRelativeTransformation rebuilds the matrix lazily, and
 * updateAbsolutePosition combines it with the parent's absolute matrix and raises
 * EF_ABSOLUTE_CHANGED. onAnimate clears that flag only after the children have run, so they can
 * still see it and recompute. Children live in an intrusive list, each holding a reference, with
 * Parent as a plain back pointer. Attribute reading and writing, case-insensitive
 * name/UID/scope-ID search over the subtree, and member cloning make up the rest.
 */
#include "ostrel/scene/ISceneNode.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/scene/ISceneNodeAnimator.h"
#include "ostrel/scene/ITriangleSelector.h"
#include "ostrel/video/CMaterial.h"
#include <cmath>
#include <cstring>
#include <strings.h>

namespace ostrel
{
namespace scene
{
// The literal list of the culling attribute. Culling values are bit values (0, 1, 2, 4, 8) while
// the literals are numbered 0 to 4, so the value is mapped to its literal by meaning: writing the
// value as a literal index would name 4 "frustum_box_3" and give 8 no literal at all.
const char* const AutomaticCullingNames[] = {"false",          "box",           "frustum_box",
                                             "frustum_sphere", "frustum_box_3", nullptr};

// Returns -1 for any value that is not exactly one of the five culling modes, such as a
// combination of bits.
s32 cullingToLiteralIndex(u32 culling)
{
    switch (culling)
    {
    case EAC_OFF:
        return 0;
    case EAC_BOX:
        return 1;
    case EAC_FRUSTUM_BOX:
        return 2;
    case EAC_FRUSTUM_SPHERE:
        return 3;
    case EAC_FRUSTUM_BOX_3:
        return 4;
    default:
        return -1;
    }
}

// This is the reverse of cullingToLiteralIndex; an index outside 0 to 4 gives a value with all
// bits set.
u32 cullingFromLiteralIndex(s32 index)
{
    static const u32 values[] = {EAC_OFF, EAC_BOX, EAC_FRUSTUM_BOX, EAC_FRUSTUM_SPHERE, EAC_FRUSTUM_BOX_3};
    return index >= 0 && index < 5 ? values[index] : static_cast<u32>(-1);
}

ISceneNode::ISceneNode(s32 id, const core::vector3df& position, const core::quaternion& rotation,
                       const core::vector3df& scale)
    : RelativeTranslation(position), RelativeRotation(rotation), RelativeScale(scale), Parent(nullptr),
      ID(id), SceneManager(nullptr), TriangleSelector(nullptr), AutomaticCullingState(EAC_OFF), Flags(0x10F),
      GameData(nullptr), CameraOffset(0.f), RenderingLayer(0)
{
    // Parent is still null here, so the absolute matrix is taken from the relative one whenever
    // the starting flags mark the relative parts as changed.
    updateAbsolutePosition(false);
}

ISceneNode::~ISceneNode()
{
    // Children are unlinked and released one at a time, with Parent cleared first so a child that
    // outlives this node does not point back at it.
    while (!Children.empty())
    {
        ISceneNode& child = Children.front();
        Children.pop_front();
        child.Parent = nullptr;
        child.drop();
    }
    if (TriangleSelector) TriangleSelector->drop();
}

// Binded animators are released before the node's own animators.
void ISceneNode::onDelete()
{
    removeBindedAnimators();
    removeAnimators();
}

// Each setter only stores its value and raises its flag; the matrix is rebuilt later, in
// getRelativeTransformation.
void ISceneNode::setScale(const core::vector3df& scale)
{
    RelativeScale = scale;
    Flags |= EF_SCALE_CHANGED;
}

void ISceneNode::setRotation(const core::quaternion& rotation)
{
    RelativeRotation = rotation;
    Flags |= EF_ROTATION_CHANGED;
}

void ISceneNode::setPosition(const core::vector3df& position)
{
    RelativeTranslation = position;
    Flags |= EF_POSITION_CHANGED;
}

// The base node has no materials and returns null for every index.
boost::intrusive_ptr<video::CMaterial> ISceneNode::getMaterial(u32) const
{
    return nullptr;
}

void ISceneNode::setTriangleSelector(ITriangleSelector* selector)
{
    // The new selector is grabbed before the old one is dropped, so setting the same selector
    // again cannot free it.
    if (selector) selector->grab();
    if (TriangleSelector) TriangleSelector->drop();
    TriangleSelector = selector;
}

const core::matrix4& ISceneNode::getRelativeTransformation() const
{
    // The cached matrix is returned for as long as no relative change flag is set.
    if (!(Flags & EF_RELATIVE_CHANGED)) return RelativeTransformation;
    core::matrix4& m = RelativeTransformation;
    // When only the position has changed, the rotation and scale block is kept as it is and only
    // the translation is rewritten below.
    if (Flags & (EF_SCALE_CHANGED | EF_ROTATION_CHANGED))
    {
        const f32 x = RelativeRotation.X, y = RelativeRotation.Y, z = RelativeRotation.Z,
                  w = RelativeRotation.W;
        // Rotation block from a quaternion assumed to be unit length; the identity quaternion (0,
        // 0, 0, 1) gives the identity block.
        m[0] = 1.f - 2.f * (y * y + z * z);
        m[1] = 2.f * (x * y - z * w);
        m[2] = 2.f * (x * z + y * w);
        m[3] = 0.f;
        m[4] = 2.f * (x * y + z * w);
        m[5] = 1.f - 2.f * (x * x + z * z);
        m[6] = 2.f * (y * z - x * w);
        m[7] = 0.f;
        m[8] = 2.f * (x * z - y * w);
        m[9] = 2.f * (y * z + x * w);
        m[10] = 1.f - 2.f * (x * x + y * y);
        m[11] = 0.f;
        m[15] = 1.f;
        const core::vector3df& s = RelativeScale;
        // A scale within 1e-6 of one on every axis skips the multiply.
        const bool unit =
            std::fabs(s.X - 1.f) <= 1e-6f && std::fabs(s.Y - 1.f) <= 1e-6f && std::fabs(s.Z - 1.f) <= 1e-6f;
        if (!unit)
        {
            // Each basis row is scaled by its own axis: row 0 by X, row 1 by Y and row 2 by Z.
            for (int j = 0; j < 3; ++j)
            {
                m[j] *= s.X;
                m[4 + j] *= s.Y;
                m[8 + j] *= s.Z;
            }
        }
    }
    m[12] = RelativeTranslation.X;
    m[13] = RelativeTranslation.Y;
    m[14] = RelativeTranslation.Z;
    // The rebuilt matrix is always marked as not identity, so the identity shortcuts in
    // updateAbsolutePosition are never taken for it.
    m.setDefinitelyIdentityMatrix(false);
    Flags &= ~EF_RELATIVE_CHANGED;
    return m;
}

// Extracts the quaternion from the 3x3 block. With a positive trace it solves for w first;
// otherwise it solves for the component with the largest diagonal entry, which keeps s away from
// zero. For the identity matrix the trace is 3, so s = 2, w = 1, t = 0.25 and x = y = z = 0.
core::quaternion ISceneNode::rotationOfMatrix(const f32* M, const core::vector3df& rowScale)
{
    // Rows divided by their scale: a zero scale leaves the row as it is.
    f32 m[12];
    const f32 sc[3] = {rowScale.X, rowScale.Y, rowScale.Z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[4 * r + c] = (c < 3 && sc[r] != 0.f) ? M[4 * r + c] / sc[r] : M[4 * r + c];
    const f32 a = m[0], b = m[5], c = m[10];
    f32 x, y, z, w;
    if (a + b + c > 0.f)
    {
        const f32 s = std::sqrt(a + b + c + 1.f);
        w = s / 2.f;
        const f32 t = 0.5f / s;
        x = (m[9] - m[6]) * t;
        y = (m[2] - m[8]) * t;
        z = (m[4] - m[1]) * t;
    }
    else if (a > b && a > c)
    {
        const f32 s = std::sqrt(a + 1.f - b - c);
        x = s / 2.f;
        const f32 t = 0.5f / s;
        y = (m[1] + m[4]) * t;
        z = (m[8] + m[2]) * t;
        w = (m[9] - m[6]) * t;
    }
    else if (b > c)
    {
        const f32 s = std::sqrt(b + 1.f - a - c);
        y = s / 2.f;
        const f32 t = 0.5f / s;
        x = (m[1] + m[4]) * t;
        z = (m[6] + m[9]) * t;
        w = (m[2] - m[8]) * t;
    }
    else
    {
        const f32 s = std::sqrt(c + 1.f - a - b);
        z = s / 2.f;
        const f32 t = 0.5f / s;
        x = (m[2] + m[8]) * t;
        y = (m[6] + m[9]) * t;
        w = (m[4] - m[1]) * t;
    }
    const f32 n = x * x + y * y + z * z + w * w;
    // The result is normalized unless it already has length 1 or is all zero.
    if (n != 1.f && n > 0.f)
    {
        const f32 inv = 1.f / std::sqrt(n);
        x *= inv;
        y *= inv;
        z *= inv;
        w *= inv;
    }
    return core::quaternion(x, y, z, w);
}

namespace
{
// Returns the length of each of the first three rows, which is the scale per axis of a
// rotation-times-scale matrix.
core::vector3df rowLengths(const core::matrix4& m)
{
    return core::vector3df(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]),
                           std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]),
                           std::sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10]));
}
} // namespace

// Splits the matrix into position, rotation and scale through the setters, then stores the matrix
// itself and clears the relative flag afterwards, so getRelativeTransformation returns this matrix
// unchanged instead of rebuilding it.
void ISceneNode::setRelativeTransformation(const core::matrix4& matrix)
{
    setPosition(core::vector3df(matrix[12], matrix[13], matrix[14]));
    setRotation(rotationOfMatrix(matrix.pointer(), core::vector3df(1.f, 1.f, 1.f)));
    setScale(rowLengths(matrix));
    RelativeTransformation = matrix;
    Flags &= ~EF_RELATIVE_CHANGED;
}

// The relative matrix is the given one when there is no parent or the parent is marked identity;
// otherwise it is the given matrix times the inverse of the parent's absolute matrix.
void ISceneNode::setAbsoluteTransformation(const core::matrix4& matrix)
{
    AbsoluteTransformation = matrix;
    if (!Parent || Parent->getAbsoluteTransformation().getDefinitelyIdentityMatrix())
        RelativeTransformation = matrix;
    else
    {
        core::matrix4 q(core::matrix4::EM4CONST_NOTHING);
        // A singular parent cannot be undone: keep the parent out of it and store the matrix itself.
        if (!Parent->getAbsoluteTransformation().getInverse(q))
            RelativeTransformation = matrix;
        else
        {
            core::matrix4 r(core::matrix4::EM4CONST_NOTHING);
            // Computes r = matrix × q in the same index layout used by updateAbsolutePosition.
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                {
                    f32 sum = 0.f;
                    for (int k = 0; k < 4; ++k)
                        sum += matrix[4 * i + k] * q[4 * k + j];
                    r[4 * i + j] = sum;
                }
            r.setDefinitelyIdentityMatrix(false);
            RelativeTransformation = r;
        }
    }
    // The stored parts are rebuilt from the resulting relative matrix, with rows divided by their
    // lengths before the rotation is read.
    const core::matrix4& rel = RelativeTransformation;
    RelativeTranslation.set(rel[12], rel[13], rel[14]);
    RelativeScale = rowLengths(rel);
    RelativeRotation = rotationOfMatrix(rel.pointer(), RelativeScale);
    // Only the absolute flag is raised, which makes the children recompute on their next update.
    Flags |= EF_ABSOLUTE_CHANGED;
}

void ISceneNode::updateAbsolutePosition(bool updateChildren)
{
    bool recomputed = false;
    if (Parent)
    {
        // Recomputes when the parent's absolute matrix changed, or when this node's relative parts
        // or parent changed.
        if ((Parent->Flags & EF_ABSOLUTE_CHANGED) || (Flags & (EF_RELATIVE_CHANGED | EF_PARENT_CHANGED)))
        {
            const core::matrix4& R = getRelativeTransformation();
            const core::matrix4& P = Parent->getAbsoluteTransformation();
            // An identity on either side turns the product into a copy.
            if (P.getDefinitelyIdentityMatrix())
                AbsoluteTransformation = R;
            else if (R.getDefinitelyIdentityMatrix())
                AbsoluteTransformation = P;
            else
            {
                f32 a[16];
                // Affine product R·P: the 3x3 blocks are multiplied, and R's translation is
                // carried through P's block before P's translation is added. With R translating by
                // (1, 0, 0) and P an unrotated translation by (0, 5, 0), the result translates by
                // (1, 5, 0).
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        a[4 * i + j] = R[4 * i] * P[j] + R[4 * i + 1] * P[4 + j] + R[4 * i + 2] * P[8 + j];
                for (int j = 0; j < 3; ++j)
                    a[12 + j] = R[12] * P[j] + R[13] * P[4 + j] + R[14] * P[8 + j] + P[12 + j];
                a[3] = a[7] = a[11] = 0.f;
                a[15] = 1.f;
                std::memcpy(AbsoluteTransformation.pointer(), a, sizeof(a));
                AbsoluteTransformation.setDefinitelyIdentityMatrix(false);
            }
            recomputed = true;
        }
    }
    else if (Flags & (EF_RELATIVE_CHANGED | EF_PARENT_CHANGED))
    {
        AbsoluteTransformation = getRelativeTransformation();
        recomputed = true;
    }
    if (recomputed)
    {
        // The box is marked stale so getTransformedBoundingBox recomputes it on its next call.
        Flags |= EF_ABSOLUTE_CHANGED | EF_BOX_STALE;
        Flags &= ~EF_PARENT_CHANGED;
    }
    // With false, children are not touched here; onAnimate reaches them through their own calls.
    if (updateChildren)
        for (ISceneNode& child : Children)
            child.updateAbsolutePosition(true);
}

// Transforms the local box one axis at a time. Each output axis starts at the translation and
// adds, for every input axis, the smaller and the larger of the matrix entry times the box's min
// and max, which encloses all eight transformed corners. With entry -2, min -1 and max 3: e = 2
// and f = -6, so the minimum gains -6 and the maximum gains 2.
const core::aabbox3df& ISceneNode::getTransformedBoundingBox() const
{
    if (Flags & EF_BOX_STALE)
    {
        const core::aabbox3df& box = getBoundingBox();
        const core::matrix4& A = AbsoluteTransformation;
        const f32 mn[3] = {box.MinEdge.X, box.MinEdge.Y, box.MinEdge.Z};
        const f32 mx[3] = {box.MaxEdge.X, box.MaxEdge.Y, box.MaxEdge.Z};
        f32 outMin[3], outMax[3];
        for (int j = 0; j < 3; ++j)
        {
            outMin[j] = outMax[j] = A[12 + j];
            for (int k = 0; k < 3; ++k)
            {
                const f32 e = A[4 * k + j] * mn[k];
                const f32 f = A[4 * k + j] * mx[k];
                if (e < f)
                {
                    outMin[j] += e;
                    outMax[j] += f;
                }
                else
                {
                    outMin[j] += f;
                    outMax[j] += e;
                }
            }
        }
        TransformedBoundingBox =
            core::aabbox3df(outMin[0], outMin[1], outMin[2], outMax[0], outMax[1], outMax[2]);
        Flags &= ~EF_BOX_STALE;
    }
    return TransformedBoundingBox;
}

// Children and animators are walked with the next position taken before each call, and each
// child is held for the duration, so an animator that removes its own node or animator does not
// break the walk. Nodes leave the tree through the scene manager's deletion queue in the normal case.
void ISceneNode::onAnimate(u32 timeMs)
{
    // A node that is not animated skips its animators and its whole subtree.
    if (!isAnimated()) return;
    for (SAnimatorList::iterator it = Animators.begin(); it != Animators.end();)
    {
        ISceneNodeAnimator* animator = *it++;
        animator->animateNode(this, timeMs);
    }
    // The matrix is updated after the animators have moved the node and before the children run,
    // so the children combine with the new matrix.
    updateAbsolutePosition(false);
    for (SSceneNodeList::iterator it = Children.begin(); it != Children.end();)
    {
        ISceneNode& child = *it++;
        child.grab();
        child.onAnimate(timeMs);
        child.drop();
    }
    // Cleared only after every child has had the chance to see the flag.
    Flags &= ~EF_ABSOLUTE_CHANGED;
}

// Same walk as onAnimate, passing the time to animators and children without touching any
// matrices.
void ISceneNode::onUpdateTime(u32 timeMs)
{
    if (!isAnimated()) return;
    for (SAnimatorList::iterator it = Animators.begin(); it != Animators.end();)
    {
        ISceneNodeAnimator* animator = *it++;
        animator->updateTime(timeMs);
    }
    for (SSceneNodeList::iterator it = Children.begin(); it != Children.end();)
    {
        ISceneNode& child = *it++;
        child.grab();
        child.onUpdateTime(timeMs);
        child.drop();
    }
}

void ISceneNode::addAnimator(ISceneNodeAnimator* animator)
{
    if (!animator) return;
    Animators.push_back(animator);
    animator->grab();
    // onBind is called only after the node holds its reference to the animator.
    animator->onBind(this);
}

void ISceneNode::addBindedAnimator(ISceneNodeAnimator* animator)
{
    if (!animator) return;
    // An animator already in the binded list is ignored; unlike addAnimator, no onBind is called.
    for (ISceneNodeAnimator* a : BindedAnimators)
        if (a == animator) return;
    animator->grab();
    BindedAnimators.push_back(animator);
}

namespace
{
// Removes only the first match; onUnbind is called before the list's reference is dropped.
void removeFirst(ISceneNode* node, ISceneNode::SAnimatorList& list, ISceneNodeAnimator* animator)
{
    for (ISceneNode::SAnimatorList::iterator it = list.begin(); it != list.end(); ++it)
        if (*it == animator)
        {
            list.erase(it);
            animator->onUnbind(node);
            animator->drop();
            return;
        }
}

void removeEvery(ISceneNode* node, ISceneNode::SAnimatorList& list)
{
    // The list is swapped out first, so callbacks that reach the node see an empty list.
    ISceneNode::SAnimatorList taken;
    taken.swap(list);
    for (ISceneNodeAnimator* animator : taken)
    {
        animator->onUnbind(node);
        animator->drop();
    }
}
} // namespace

void ISceneNode::removeAnimator(ISceneNodeAnimator* animator)
{
    removeFirst(this, Animators, animator);
}
void ISceneNode::removeBindedAnimator(ISceneNodeAnimator* animator)
{
    removeFirst(this, BindedAnimators, animator);
}
void ISceneNode::removeAnimators()
{
    removeEvery(this, Animators);
}
void ISceneNode::removeBindedAnimators()
{
    removeEvery(this, BindedAnimators);
}

void ISceneNode::addChild(ISceneNode* child)
{
    // Null and self are rejected.
    if (!child || child == this) return;
    child->grab();
    // The grab keeps the child alive while it is taken from its old parent, and that reference
    // becomes the one held by Children.
    child->remove();
    // The scene root lives in its manager's root list and never becomes anyone's child.
    if (child->is_linked())
    {
        child->drop();
        return;
    }
    Children.push_back(*child);
    child->setParent(this);
}

// The node holds itself during remove, because the old parent's drop could release its last
// reference. This sets Parent and the scene manager only; linking into newParent's Children is
// done by addChild.
void ISceneNode::setParent(ISceneNode* newParent)
{
    grab();
    remove();
    Parent = newParent;
    Flags |= EF_PARENT_CHANGED;
    // The manager is pushed down the whole subtree only when it differs from the new parent's.
    if (newParent && newParent->SceneManager != SceneManager)
    {
        SceneManager = newParent->SceneManager;
        for (ISceneNode& child : Children)
            child.setSceneManager(SceneManager);
        onChangedSceneManager();
    }
    drop();
}

void ISceneNode::setSceneManager(CSceneManager* manager)
{
    SceneManager = manager;
    for (ISceneNode& child : Children)
        child.setSceneManager(manager);
    onChangedSceneManager();
}

bool ISceneNode::removeChild(ISceneNode* child)
{
    // Refuses any node that is not linked as this node's child; a successful removal drops the
    // list's reference.
    if (!child || child->Parent != this || !child->is_linked()) return false;
    Children.erase(Children.iterator_to(*child));
    child->Parent = nullptr;
    child->drop();
    return true;
}

void ISceneNode::removeAll()
{
    while (!Children.empty())
    {
        ISceneNode& child = Children.front();
        Children.pop_front();
        child.Parent = nullptr;
        child.drop();
    }
}

void ISceneNode::remove()
{
    if (Parent) Parent->removeChild(this);
}

namespace
{
// Depth-first, node before children, comparing case-insensitively; the first match is returned,
// and a null text finds nothing.
template <class Key> ISceneNode* searchSubtree(ISceneNode* node, const char* text, Key key)
{
    if (!text) return nullptr;
    if (strcasecmp((node->*key)(), text) == 0) return node;
    for (ISceneNode& child : node->getChildren())
        if (ISceneNode* found = searchSubtree(&child, text, key)) return found;
    return nullptr;
}
} // namespace

ISceneNode* ISceneNode::getSceneNodeFromName(const char* name)
{
    return searchSubtree(this, name, &ISceneNode::getName);
}

ISceneNode* ISceneNode::getSceneNodeFromUID(const char* uid)
{
    return searchSubtree(this, uid, &ISceneNode::getUID);
}

ISceneNode* ISceneNode::getSceneNodeFromScopeID(const char* scopeId)
{
    return searchSubtree(this, scopeId, &ISceneNode::getScopeID);
}

void ISceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out) return;
    out->addString("Name", Name.c_str());
    out->addInt("Id", ID);
    out->addVector3d("Position", getPosition());
    out->addQuaternion("Rotation", getRotation());
    out->addVector3d("Scale", getScale());
    out->addBool("Visible", (Flags & EF_VISIBLE) != 0);
    // Culling is written as the literal chosen by its meaning, not by its bit value.
    out->addEnum("AutomaticCulling", cullingToLiteralIndex(AutomaticCullingState), AutomaticCullingNames);
    out->addBool("IsDebugObject", isDebugObject());
    // Camera offset and rendering layer are written only when the options' Flags equals 2; reading
    // applies the same test.
    if (options && options->Flags == 2)
    {
        out->addFloat("Camera Offset", getCameraOffset());
        out->addInt("Rendering Layer", getRenderingLayer());
    }
}

void ISceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in) return;
    Name = in->getString("Name");
    ID = in->getInt("Id");
    setPosition(in->getVector3d("Position"));
    core::quaternion rotation;
    // A Rotation stored as a vector3d is read as Euler angles and converted; any other type is
    // read as a quaternion.
    const wchar_t* type = in->getAttributeTypeString("Rotation");
    if (type && std::wcscmp(type, L"vector3d") == 0)
    {
        const core::vector3df euler = in->getVector3d("Rotation");
        f32 degToRad;
        const u32 bits = 0x3C8EFA36;
        std::memcpy(&degToRad, &bits, sizeof(degToRad));
        // The angles are scaled by degToRad and halved, then passed through the same half-angle
        // formula as rotationFromEuler.
        const f64 hx = static_cast<f64>(euler.X * degToRad * 0.5f);
        const f64 hy = static_cast<f64>(euler.Y * degToRad * 0.5f);
        const f64 hz = static_cast<f64>(euler.Z * degToRad * 0.5f);
        const f64 sr = std::sin(hx), cr = std::cos(hx);
        const f64 sp = std::sin(hy), cp = std::cos(hy);
        const f64 sy = std::sin(hz), cy = std::cos(hz);
        f32 x = static_cast<f32>(sr * cp * cy - cr * sp * sy);
        f32 y = static_cast<f32>(cr * sp * cy + sr * cp * sy);
        f32 z = static_cast<f32>(cr * cp * sy - sr * sp * cy);
        f32 w = static_cast<f32>(cr * cp * cy + sr * sp * sy);
        const f32 n = x * x + y * y + z * z + w * w;
        if (n != 1.f && n > 0.f)
        {
            const f32 inv = 1.f / std::sqrt(n);
            x *= inv;
            y *= inv;
            z *= inv;
            w *= inv;
        }
        rotation = core::quaternion(x, y, z, w);
    }
    else
        rotation = in->getQuaternion("Rotation");
    setRotation(rotation);
    setScale(in->getVector3d("Scale"));
    setVisible(in->getBool("Visible"));
    // An enum index outside 0 to 4 stores a culling value with all bits set.
    AutomaticCullingState = cullingFromLiteralIndex(in->getEnum("AutomaticCulling", AutomaticCullingNames));
    setIsDebugObject(in->getBool("IsDebugObject"));
    if (options && options->Flags == 2)
    {
        setCameraOffset(in->getFloat("Camera Offset"));
        setRenderingLayer(in->getInt("Rendering Layer"));
    }
    // Rebuilds the absolute matrix from the newly read parts.
    updateAbsolutePosition(false);
}

void ISceneNode::cloneMembers(ISceneNode* source)
{
    if (!source) return;
    Name = source->Name;
    AbsoluteTransformation = source->AbsoluteTransformation;
    RelativeTransformation = source->RelativeTransformation;
    RelativeTranslation = source->RelativeTranslation;
    RelativeRotation = source->RelativeRotation;
    RelativeScale = source->RelativeScale;
    ID = source->ID;
    setTriangleSelector(source->TriangleSelector);
    AutomaticCullingState = source->AutomaticCullingState;
    Flags = source->Flags;
    // The copy starts with no manager and gets one through setParent when it is attached.
    SceneManager = nullptr;
    for (ISceneNode& child : source->Children)
        if (ISceneNode* copy = child.clone())
        {
            // addChild takes its own reference, so after the drop the child list is what keeps the
            // copy alive.
            addChild(copy);
            copy->drop();
        }
    for (ISceneNodeAnimator* animator : source->Animators)
        if (ISceneNodeAnimator* copy = animator->createClone())
        {
            // addAnimator grabs the copy and binds it to this node; the following drop leaves the
            // animator list as its holder.
            addAnimator(copy);
            copy->drop();
        }
}
} // namespace scene
} // namespace ostrel
