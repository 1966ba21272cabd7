# Writes the one HTML file of the page: the template with the style sheet, the compiled module
# (its WebAssembly inlined) and the page's script put in place. Run with -DTEMPLATE= -DSTYLE=
# -DMODULE= -DSCRIPT= -DOUTPUT=.
foreach(part STYLE MODULE SCRIPT)
  file(READ "${${part}}" PAGE_${part})
  string(FIND "${PAGE_${part}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${${part}} holds \"</script\", which would end its script element")
  endif()
endforeach()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
