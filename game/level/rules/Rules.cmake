# The rules of a level as a library of their own: the level table, the
# plain level state and the step function, with the pure helpers they use.
# It builds on the engine's base alone, so the rules run, replay and get
# searched without a window, GL or sound; the checks below make a link or an
# include of anything else a configure error.
file(GLOB RULES_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/level/rules/*.cpp)
list(APPEND RULES_SOURCES
  ${CMAKE_SOURCE_DIR}/game/level/CaveRules.cpp
  ${CMAKE_SOURCE_DIR}/game/level/MonsterSteering.cpp
  ${CMAKE_SOURCE_DIR}/game/level/TriggerChain.cpp
  ${CMAKE_SOURCE_DIR}/game/level/TriggerIndex.cpp)
add_library(murkrules STATIC ${RULES_SOURCES})
target_link_libraries(murkrules PUBLIC velmora_base)

# Replays an input script on one level headless and prints the game's trace.
add_executable(murk-replay ${CMAKE_SOURCE_DIR}/tools/replay/main.cpp)
target_link_libraries(murk-replay PRIVATE murkrules)

# Headers and sources of the rules may include only the engine's base and
# the rules themselves.
set(_rules_files ${RULES_SOURCES} ${CMAKE_SOURCE_DIR}/tools/replay/main.cpp)
file(GLOB _rules_headers ${CMAKE_SOURCE_DIR}/game/level/rules/*.h)
foreach(_name CaveRules MonsterSteering TriggerChain TriggerIndex Direction PropertyText)
  list(APPEND _rules_headers ${CMAKE_SOURCE_DIR}/game/level/${_name}.h)
endforeach()
foreach(_file ${_rules_files} ${_rules_headers})
  file(STRINGS ${_file} _bad REGEX
    "#include \"(engine/(render|actions|audio|platform/(EGLView|MessagePump|Clock|AudioDevice|Gamepads))|engine/core/(Director|Application|Scheduler)|game/(screens/|Sound|Trace|BaseLayer|ScreenFlow|level/(Cave|Enemy)\\.h))")
  if(_bad)
    message(FATAL_ERROR "${_file}: the rules may not include ${_bad}")
  endif()
endforeach()

# Whether target links, directly or through others, any of the libraries
# that need a window, GL or sound.
function(murk_link_closure target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        list(APPEND queue ${aliased})
      endif()
      get_target_property(type ${item} TYPE)
      set(props INTERFACE_LINK_LIBRARIES)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        list(APPEND props LINK_LIBRARIES)
      endif()
      foreach(prop ${props})
        get_target_property(libs ${item} ${prop})
        if(libs)
          foreach(lib ${libs})
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
            list(APPEND queue ${lib})
          endforeach()
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(murk_check_headless)
  foreach(target murkrules murk-replay)
    murk_link_closure(${target} closure)
    foreach(item ${closure})
      if(item MATCHES "^(velmora|murkgame|PkgConfig::SDL2|PkgConfig::SDL2_MIXER|PkgConfig::GLEW|OpenGL::.*|X11::.*)$"
         OR item MATCHES "(SDL|GL|X11)")
        message(FATAL_ERROR "${target} must run without a window, GL or sound, but links ${item}")
      endif()
    endforeach()
  endforeach()
endfunction()
# Run once every target of the project is known.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL murk_check_headless)
