// A file source that holds the reads it is asked for until released, then
// lets each go on to the next source; existence checks pass straight through.
// Tests use it to answer a read later than the request.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/FileManager.h"
#include "engine/core/PropertyList.h"
#include "engine/core/SharedPtr.h"

#include <string>
#include <vector>

namespace TestSupport {

class HoldingHandler : public Tavrin::FileManager::FileHandler {
public:
    struct Held {
        std::string name;
        Tavrin::SharedPtr<Tavrin::Callback> callback;
        Tavrin::PropertyList userData;
    };
    void fileExists(std::string const& name, Tavrin::SharedPtr<Tavrin::Callback> callback,
                    Tavrin::PropertyList const& userData) override
    {
        _existFail(name, this, callback, userData);
    }
    void readFile(std::string const& name, Tavrin::SharedPtr<Tavrin::Callback> callback,
                  Tavrin::PropertyList const& userData) override
    {
        if (holding) {
            held.push_back({name, callback, userData});
            return;
        }
        _readFail(name, this, callback, userData);
    }
    // Answers every held read, and lets later reads through at once.
    void release()
    {
        holding = false;
        std::vector<Held> waiting;
        waiting.swap(held);
        for (Held const& request : waiting)
            _readFail(request.name, this, request.callback, request.userData);
    }
    std::string getName() override { return "HOLDING"; }

    bool holding = true;
    std::vector<Held> held;
};

} // namespace TestSupport
