# Sourced by ./test.sh, ./run.sh and .ci/run from the clone's root: compiles
# go through ccache when it is installed, keyed so that a clone in another
# folder finds what an earlier clone compiled. Only the environment is set,
# never the machine's ccache configuration. Leaves the CMake arguments that
# install the launcher in ccache_launcher (empty without ccache).
ccache_launcher=()
if command -v ccache >/dev/null; then
  # Paths below the root enter the hash relative, and the build folder (which
  # the debug information names) not at all.
  export CCACHE_BASEDIR="$PWD"
  export CCACHE_NOHASHDIR=1
  # Room for the normal and the sanitizer build together; a larger limit, or
  # none (0), stays.
  ccache_want=4000000000
  ccache_have=$(ccache --get-config max_size 2>/dev/null | numfmt --from=si --format=%.0f 2>/dev/null || echo 0)
  if [ "$ccache_have" != 0 ] && [ "$ccache_have" -lt "$ccache_want" ]; then
    export CCACHE_MAXSIZE=4G
  fi
  ccache_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
