# tarvo_platform_sources(<target> <files...>)
#
# What differs per platform lives in files whose names end in _unix or _win (before the extension);
# callers list both and carry no #ifdef. Adds the files to the target's private sources, leaving out
# those of the other platform; files without either ending are always added.
function(tarvo_platform_sources target)
  if(WIN32)
    set(other_platform _unix)
  else()
    set(other_platform _win)
  endif()
  set(files ${ARGN})
  list(FILTER files EXCLUDE REGEX "${other_platform}\\.[^/.]+$")
  target_sources(${target} PRIVATE ${files})
endfunction()
