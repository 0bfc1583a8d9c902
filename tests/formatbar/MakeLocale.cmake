# Generates the comma-decimal locale the format bar's tests use (de_DE.UTF-8) into LOCALE_DIR.
# The image may lack the locale sources; the tests that need the locale then skip, saying why.
file(MAKE_DIRECTORY "${LOCALE_DIR}")
execute_process(COMMAND "${LOCALEDEF}" -c -i de_DE -f UTF-8 "${LOCALE_DIR}/de_DE.UTF-8"
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT EXISTS "${LOCALE_DIR}/de_DE.UTF-8/LC_NUMERIC")
  message(WARNING "localedef could not make de_DE.UTF-8 (${result}): ${errors}")
endif()
file(TOUCH "${STAMP}")
