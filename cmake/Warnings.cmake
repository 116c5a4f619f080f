# Warnings on for every target of the project; clean under g++ and clang++.
# The test command builds the release with them as errors.
option(ORVANTE_WARNINGS_AS_ERRORS "Stop the build at any warning" OFF)

function(orvante_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion -Werror=return-type)
  # g++ 12 at -O3 warns of an overlapping memcpy inside std::string's own
  # operator+ ("-" + text), where there is none (GCC bug 105329).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(ORVANTE_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
