# Warnings on for every target of the project; clean under g++ and clang++.
# The test command builds the release with them as errors.
option(ORVANTE_WARNINGS_AS_ERRORS "Stop the build at any warning" OFF)

function(orvante_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion -Werror=return-type)
  if(ORVANTE_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
