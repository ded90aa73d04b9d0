/*
 * Turns overlaps between collider pieces into enter and exit hooks. Each fixed step puts the
 * bodies where their transforms are, steps the Box2D world and then reports. During the world step
 * Box2D calls back through the contact listener, which only adjusts a count per pair and queues
 * the pair; the hooks run afterwards, when the world is unlocked and colliders may be added or
 * removed. Removing a collider takes the same path outside a step: destroying its body ends its
 * contacts, which queues its pairs, and these are reported at once.
 */
#include "platform/world/Physics2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/world/Collider2D.h"
#include "platform/world/Rigidbody2D.h"

namespace host::platform {

// Box2D calls these while it is inside the world, so they pass on a count and nothing more; bodies
// must not be created or destroyed from here.
class ContactCounter final : public b2ContactListener {
public:
    explicit ContactCounter(Physics2D& physics) : mPhysics(physics) {}
    void BeginContact(b2Contact* contact) override { mPhysics.Touch(*contact, +1); }
    void EndContact(b2Contact* contact) override { mPhysics.Touch(*contact, -1); }

private:
    Physics2D& mPhysics;
};

namespace {

// Holds because Place creates the bodies of this world and stores the collider's address in their
// user data.
Collider2D& ColliderOf(b2Fixture& fixture) {
    return *reinterpret_cast<Collider2D*>(fixture.GetBody()->GetUserData().pointer);
}

// Box2D welds points closer than half its linear slop and needs an inside;
// a piece scaled down to nothing takes no part.
bool Solid(const std::vector<b2Vec2>& piece) {
    // The shoelace sum gives twice the signed area: a unit square yields 2 or -2 by its winding. A
    // mirroring transform reverses the winding, hence the absolute value below.
    float area = 0;
    for (size_t i = 0; i < piece.size(); ++i) {
        const b2Vec2 a = piece[i], b = piece[(i + 1) % piece.size()];
        area += a.x * b.y - b.x * a.y;
        if ((b - a).Length() < b2_linearSlop) return false;
    }
    return std::abs(area) / 2 > b2_linearSlop * b2_linearSlop;
}

}  // namespace

// Gravity is zero, as bodies only follow transforms. The subscription is the last member declared,
// so the callback is registered once the world, the counter and the containers exist.
Physics2D::Physics2D(Engine& engine)
    : mEngine(engine),
      mWorld(std::make_unique<b2World>(b2Vec2(0, 0))),
      mCounter(std::make_unique<ContactCounter>(*this)),
      mSubscription(engine.fixedStep.Subscribe([this] { Step(); })) {
    mWorld->SetContactListener(mCounter.get());
}

// The callback captures this and must go first. The counter is destroyed before the world, being
// declared after it, so the world must forget its listener here.
Physics2D::~Physics2D() {
    mEngine.fixedStep.Unsubscribe(mSubscription);
    mWorld->SetContactListener(nullptr);
}

void Physics2D::Add(Collider2D& collider) {
    mColliders.emplace_back(&collider);
    Place(collider);
}

void Physics2D::Remove(Collider2D& collider) {
    // References to colliders that no longer exist are swept out in the same pass.
    std::erase_if(mColliders, [&](const Ref<Collider2D>& c) { return !c || c.Get() == &collider; });
    if (!collider.mBody) return;
    mWorld->DestroyBody(collider.mBody);  // ends its contacts
    collider.mBody = nullptr;
    // Forces a rebuild if the collider is added again: its new body starts without fixtures,
    // although the remembered transform and shape version may still match.
    collider.mBuiltVersion = ~0u;
    Report(&collider);
}

// One enabled Rigidbody2D on the owner or on an ancestor is enough. Box2D makes no contacts
// between two static bodies, so a pair in which neither side moves is not detected.
bool Physics2D::Moves(const Collider2D& collider) {
    for (const SceneObject* o = &collider.Owner(); o; o = o->Parent())
        if (const auto* body = o->GetComponent<Rigidbody2D>(); body && body->IsActiveAndEnabled()) return true;
    return false;
}

// The translation goes into the body's position, while the rest of the matrix is baked into the
// fixture points and the body angle stays 0. With a = d = 2 and b = c = 0, the point (1, 0)
// becomes (2, 0). Moving thus costs one SetTransform, but turning or scaling rebuilds the
// fixtures.
void Physics2D::Place(Collider2D& collider) {
    const Affine m = collider.GetTransform().LocalToWorld();
    const b2BodyType type = Moves(collider) ? b2_dynamicBody : b2_staticBody;
    if (!collider.mBody) {
        b2BodyDef def;
        def.type = type;
        def.allowSleep = false;  // a sleeping body's contacts are not looked at
        def.position = {m.tx, m.ty};
        def.userData.pointer = reinterpret_cast<std::uintptr_t>(&collider);
        collider.mBody = mWorld->CreateBody(&def);
    } else if (collider.mBody->GetType() != type) {
        collider.mBody->SetType(type);
    }
    b2Body& body = *collider.mBody;
    const Affine& placed = collider.mPlaced;
    const bool shaped = placed.a == m.a && placed.b == m.b && placed.c == m.c && placed.d == m.d;
    // Destroying fixtures ends their contacts, and the new ones begin in the world step that
    // follows. Since Step reports only after that, a pair that still overlaps counts 1, 0, 1 and
    // no exit or enter is told.
    if (!shaped || collider.mBuiltVersion != collider.mShapeVersion) {
        while (b2Fixture* fixture = body.GetFixtureList()) body.DestroyFixture(fixture);
        for (const auto& piece : collider.LocalPieces()) {
            if (piece.size() < 3 || piece.size() > b2_maxPolygonVertices) continue;
            std::vector<b2Vec2> points;
            for (Vec2 p : piece) points.push_back({m.a * p.x + m.c * p.y, m.b * p.x + m.d * p.y});
            if (!Solid(points)) continue;
            b2PolygonShape shape;
            shape.Set(points.data(), static_cast<int32>(points.size()));
            b2FixtureDef fixture;
            fixture.shape = &shape;
            fixture.isSensor = true;
            body.CreateFixture(&fixture);
        }
        collider.mBuiltVersion = collider.mShapeVersion;
    }
    if (placed.tx != m.tx || placed.ty != m.ty || !shaped) body.SetTransform({m.tx, m.ty}, 0);
    // Must come last: `placed` refers to this member, and the comparisons above need the old
    // value.
    collider.mPlaced = m;
}

void Physics2D::Step() {
    for (size_t i = 0; i < mColliders.size(); ++i)
        if (Collider2D* collider = mColliders[i].Get()) Place(*collider);
    // One iteration of each solver is enough, because sensors cause no collision response.
    mWorld->Step(static_cast<float>(mEngine.Time().fixedDeltaTime), 1, 1);
    Report(nullptr);
}

// Counts pieces, not colliders: if two triangles of a polygon overlap a box the count is 2, and
// the pair has parted only when it is back at 0. Ordering the addresses gives the same key
// whichever fixture Box2D names first.
void Physics2D::Touch(b2Contact& contact, int change) {
    Collider2D* a = &ColliderOf(*contact.GetFixtureA());
    Collider2D* b = &ColliderOf(*contact.GetFixtureB());
    if (std::less<>()(b, a)) std::swap(a, b);
    PairState& state = mPairs[{a, b}];
    if (!state.a) state = {a, b, state.pieces, state.reported};
    state.pieces += change;
    mChanged.push_back({a, b});
}

void Physics2D::Report(const Collider2D* only) {
    // The pairs are moved out of the queue before any hook runs, since a hook may remove a
    // collider and so enter Report again. Repeated entries collapse into one, as only the final
    // count matters.
    std::vector<Pair> changed;
    for (auto it = mChanged.begin(); it != mChanged.end();) {
        const bool mine = !only || it->first == only || it->second == only;
        if (mine && std::find(changed.begin(), changed.end(), *it) == changed.end()) changed.push_back(*it);
        it = mine ? mChanged.erase(it) : it + 1;
    }
    // The hooks told may enable, disable or destroy colliders, which reports
    // their own pairs at once: each pair is looked up again before use.
    for (const Pair& key : changed) {
        auto found = mPairs.find(key);
        if (found == mPairs.end()) continue;
        PairState& state = found->second;
        Collider2D* a = state.a.Get();
        Collider2D* b = state.b.Get();
        const bool touching = state.pieces > 0 && a && b;
        if (touching && !state.reported && (a->isTrigger || b->isTrigger)) {
            // Set before the hooks run, so that a nested Report, caused by a hook that disables
            // one of the two, knows an exit is due.
            state.reported = true;
            Tell(*a, *b, true);
            Tell(*b, *a, true);
        } else if (!touching && state.reported) {
            state.reported = false;
            if (a && b) {
                Tell(*a, *b, false);
                Tell(*b, *a, false);
            }
        }
        // The hooks may have erased this entry, so `state` can no longer be used.
        found = mPairs.find(key);
        if (found != mPairs.end() && found->second.pieces <= 0 && !found->second.reported) mPairs.erase(found);
    }
}

void Physics2D::Tell(Collider2D& receiver, Collider2D& other, bool enter) {
    // Works on a list of weak references, because a hook may add or destroy components of the
    // receiver; each is checked again just before its call.
    std::vector<Ref<Component>> components;
    for (const auto& c : receiver.Owner().Components()) components.emplace_back(c.get());
    const Ref<Collider2D> otherRef(&other);
    for (const auto& ref : components) {
        Component* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled() || !otherRef) continue;
        if (enter)
            mEngine.Guarded(*c, "OnTriggerEnter2D", [&] { c->OnTriggerEnter2D(other); });
        else
            mEngine.Guarded(*c, "OnTriggerExit2D", [&] { c->OnTriggerExit2D(other); });
    }
}

}  // namespace host::platform
