// Steps a transition through a table of updates: each row's `dt` goes to
// `update`, which must answer the row's `phase`; then `check` looks at what
// that update left. Failures name the update by its row.
#pragma once

#include "engine/screens/Transition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScreenTestKit {

template <typename Row, typename Check>
void stepThrough(Tavrin::Transition& transition, std::vector<Row> const& rows, Check check)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("update " + std::to_string(i));
        EXPECT_EQ(rows[i].phase, transition.update(rows[i].dt));
        check(rows[i]);
    }
}

} // namespace ScreenTestKit
