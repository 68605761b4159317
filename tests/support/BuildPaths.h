// The build's own folders and files that a test or benchmark names
// (VARNO_CONTENT_BUILD_DIR and the like): each such macro stands for one of
// these, defined in a source the build writes beside the executable
// (BuildPaths.cmake). No compile then sees an absolute path, so a clone in
// another folder finds its compiles in the compiler cache.
#pragma once

namespace BuildPaths {

extern char const varno_content_build_dir[];
extern char const varno_content_dir[];
extern char const varno_executable[];
extern char const varno_level_sources_dir[];
extern char const varno_seed_database[];
extern char const varno_screen_tour[];
extern char const varno_seed_sql[];
extern char const varno_source_dir[];
extern char const varno_store_dir[];
extern char const varno_store_zip[];
extern char const varno_widget_layouts_dir[];
extern char const varno_fuzz_seed_database[];
extern char const varno_fuzz_regressions_dir[];
extern char const varno_fuzz_content_dir[];

} // namespace BuildPaths
