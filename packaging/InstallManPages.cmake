# Run at install time: makes the man pages for the prefix being installed to
# (/usr in the Debian package, the --prefix of `cmake --install`), so the
# paths they name are the installed ones, and installs them gzipped.
# Expects QX_MAN_SOURCE_DIR, QX_MAN_WORK_DIR, QX_MAN_PAGES, QX_INSTALL_DATADIR,
# QX_INSTALL_MANDIR and PROJECT_VERSION.
set(QX_FULL_DATADIR ${CMAKE_INSTALL_PREFIX}/${QX_INSTALL_DATADIR})
foreach(page IN LISTS QX_MAN_PAGES)
  configure_file(${QX_MAN_SOURCE_DIR}/${page}.1.in ${QX_MAN_WORK_DIR}/${page}.1 @ONLY)
  execute_process(COMMAND gzip -9 -n -c ${QX_MAN_WORK_DIR}/${page}.1
                  OUTPUT_FILE ${QX_MAN_WORK_DIR}/${page}.1.gz RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress the man page ${page}.1")
  endif()
  file(INSTALL ${QX_MAN_WORK_DIR}/${page}.1.gz
       DESTINATION ${CMAKE_INSTALL_PREFIX}/${QX_INSTALL_MANDIR}/man1)
endforeach()
