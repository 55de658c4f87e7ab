# The Windows executable, cross-built with MinGW-w64 (toolchain file
# cmake/mingw-w64-x86_64.cmake, used by `make windows`): 64-bit, windowed, linked
# statically so that it needs no DLL beside it, with its icon, version block and
# manifest.

enable_language(RC)

# Windows 10 and later: the versions Edge and Chrome still run on.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00)
# Everything in the executable, the C++ runtime and threads included.
add_link_options(-static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)

# Beast and Asio are header-only and Debian's Boost headers compile with MinGW. A
# folder holding nothing but a link to them keeps the rest of /usr/include (the
# Linux system headers) out of the Windows build.
set(KRAMO_BOOST_HEADERS "/usr/include/boost" CACHE PATH "Boost's header folder (the one named boost)")
if(NOT EXISTS "${KRAMO_BOOST_HEADERS}/asio.hpp")
  message(FATAL_ERROR "Boost headers not found at ${KRAMO_BOOST_HEADERS} (Debian package libboost-dev)")
endif()
set(KRAMO_BOOST_INCLUDE "${CMAKE_BINARY_DIR}/boost-include")
file(MAKE_DIRECTORY "${KRAMO_BOOST_INCLUDE}")
file(CREATE_LINK "${KRAMO_BOOST_HEADERS}" "${KRAMO_BOOST_INCLUDE}/boost" SYMBOLIC)
add_library(Boost::headers INTERFACE IMPORTED)
set_target_properties(Boost::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${KRAMO_BOOST_INCLUDE}")

find_program(KRAMO_NODE node REQUIRED)

# kramo_windows_executable(<target>): system libraries, GUI subsystem, resources.
function(kramo_windows_executable target)
  target_link_libraries(kramo_core PUBLIC ws2_32 mswsock bcrypt)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)

  # The icon is drawn from web/favicon.svg at build time.
  set(draw "${PROJECT_SOURCE_DIR}/host/windows/draw-icon.mjs")
  set(KRAMO_ICON_FILE "${CMAKE_BINARY_DIR}/kramo-studio.ico")
  add_custom_command(
    OUTPUT "${KRAMO_ICON_FILE}"
    COMMAND "${KRAMO_NODE}" "${draw}" "${KRAMO_ICON_FILE}"
    DEPENDS "${draw}" "${PROJECT_SOURCE_DIR}/web/favicon.svg"
            "${PROJECT_SOURCE_DIR}/catalog/icons/raster.mjs" "${PROJECT_SOURCE_DIR}/catalog/icons/shapes.mjs"
    COMMENT "Drawing the application icon"
    VERBATIM)

  set(KRAMO_MANIFEST_FILE "${CMAKE_BINARY_DIR}/kramo-studio.manifest")
  configure_file("${PROJECT_SOURCE_DIR}/host/windows/kramo-studio.manifest" "${KRAMO_MANIFEST_FILE}" @ONLY)
  set(rc "${CMAKE_BINARY_DIR}/kramo-studio.rc")
  configure_file("${PROJECT_SOURCE_DIR}/host/windows/kramo-studio.rc.in" "${rc}" @ONLY)
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${KRAMO_ICON_FILE};${KRAMO_MANIFEST_FILE}")
  target_sources(${target} PRIVATE "${rc}")
endfunction()
