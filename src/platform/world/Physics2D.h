#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/object/Object.h"
#include "platform/scene/Engine.h"

class b2World;
class b2Contact;

namespace host::platform {

class Collider2D;
class ContactCounter;

// The 2D trigger contacts of an engine, on a Box2D world of its own. Every
// enabled collider has a body there: a moving one (under a Rigidbody2D) is
// dynamic, the others static, and every piece is a sensor, so that Box2D
// only tells which shapes overlap. In each fixed step the bodies are put
// where their transforms are, the world steps, and the pairs whose overlap
// began or ended are told to both objects.
class Physics2D : public EngineService {
public:
    explicit Physics2D(Engine& engine);
    ~Physics2D() override;
    static Physics2D& Of(Engine& engine) { return engine.Service<Physics2D>(); }

    void Add(Collider2D& collider);
    // Reports the exits of the pairs it was in at once.
    void Remove(Collider2D& collider);

    // Box2D's contact callbacks count the overlapping pieces of each pair.
    void Touch(b2Contact& contact, int change);

private:
    using Pair = std::pair<Collider2D*, Collider2D*>;  // lower address first
    struct PairState {
        Ref<Collider2D> a, b;
        int pieces = 0;         // overlapping pieces now
        bool reported = false;  // an enter was told and no exit since
    };

    void Step();
    void Place(Collider2D& collider);
    // Tells enters and exits for the pairs that changed; with only, for those
    // of that collider alone.
    void Report(const Collider2D* only);
    void Tell(Collider2D& receiver, Collider2D& other, bool enter);
    static bool Moves(const Collider2D& collider);

    Engine& mEngine;
    std::unique_ptr<b2World> mWorld;
    std::unique_ptr<ContactCounter> mCounter;
    std::vector<Pair> mChanged;
    std::vector<Ref<Collider2D>> mColliders;
    std::map<Pair, PairState> mPairs;
    int mSubscription;
};

}  // namespace host::platform
