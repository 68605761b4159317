// What the animation tests share: curves built key by key, a content folder
// behind the file manager with a fresh curve manager, and receivers that keep
// every animation event they are told.
#pragma once

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationEventCallbackParameters.h"
#include "engine/core/CurveManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/LinearCurve.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "support/FileSearchScope.h"
#include "support/HoldingHandler.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AnimationTests {

template <class T>
Tavrin::SharedPtr<Tavrin::Callback> bind(T* receiver, void (T::*method)(void*))
{
    return Tavrin::static_pointer_cast<Tavrin::Callback>(
        Tavrin::SharedPtr<Tavrin::MemberCallback<T>>(new Tavrin::MemberCallback<T>(receiver, method)));
}

// A linear curve through the (position, value) keys.
inline Tavrin::SharedPtr<Tavrin::Curve> curve(std::vector<std::pair<float, float>> const& keys)
{
    Tavrin::LinearCurve* made = new Tavrin::LinearCurve();
    for (auto const& key : keys)
        made->addCurveKey(Tavrin::CurveKey{key.first, key.second, 0.0f, 0.0f, 0, 0.0f});
    made->computeTangents();
    return Tavrin::static_pointer_cast<Tavrin::Curve>(Tavrin::SharedPtr<Tavrin::LinearCurve>(made));
}

// The same value everywhere, with its one key at length.
inline Tavrin::SharedPtr<Tavrin::Curve> constant(float value, float length = 0.0f)
{
    return curve({{length, value}});
}

// The text of a linear curve file.
inline std::string curveFile(std::vector<std::pair<float, float>> const& keys)
{
    std::string text = "<Curve type=\"linear\"><Keys>";
    for (auto const& key : keys)
        text += "<Key position=\"" + std::to_string(key.first) + "\" value=\"" + std::to_string(key.second) + "\"/>";
    return text + "</Keys></Curve>";
}

struct EventLog {
    struct Event {
        Tavrin::Animation* animation;
        int value;
        int type;
        bool operator==(Event const& other) const
        {
            return animation == other.animation && value == other.value && type == other.type;
        }
    };
    void onEvent(void* p)
    {
        auto* record = static_cast<Tavrin::AnimationEventCallbackParameters*>(p);
        events.push_back({record->animation, record->value, int(record->type)});
    }
    Tavrin::SharedPtr<Tavrin::Callback> callback() { return bind(this, &EventLog::onEvent); }
    std::vector<int> types() const
    {
        std::vector<int> out;
        for (Event const& e : events)
            out.push_back(e.type);
        return out;
    }
    std::vector<Event> events;
};

// A temp content folder as the file manager's only base folder, no platform
// tags, and a curve manager that starts empty for every test.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        files = Tavrin::FileManager::getInstancePtr();
        search.reset(new TestSupport::FileSearchScope(content.path(), {""}));
        resetCurveManager();
    }
    void TearDown() override
    {
        resetCurveManager();
        search.reset();
    }
    static void resetCurveManager()
    {
        Tavrin::CurveManager::destroyInstance();
    }
    void write(std::string const& name, std::string const& text) { content.write(name, text); }

    TestSupport::TempDir content;
    Tavrin::FileManager* files = nullptr;
    std::unique_ptr<TestSupport::FileSearchScope> search;
};

using HoldingHandler = TestSupport::HoldingHandler;

} // namespace AnimationTests
