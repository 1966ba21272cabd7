# Writes the one HTML file of the page: the template with the style sheet, the page's script and
# its words, the worker's script (the compiled module, its WebAssembly inlined, then worker.js) put in
# place. The worker's script sits in a script element of a type no browser runs, which the page
# makes into a Blob URL for its Worker. Run with -DTEMPLATE= -DSTYLE= -DMODULE= -DWORKER=
# -DWORDS= -DSCRIPT= -DOUTPUT=.
foreach(part STYLE MODULE WORKER WORDS SCRIPT)
  file(READ "${${part}}" PAGE_${part})
  # Either would end or upset the script element that holds the part.
  foreach(marker "</script" "<!--")
    string(FIND "${PAGE_${part}}" "${marker}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "${${part}} holds \"${marker}\", which its script element cannot hold")
    endif()
  endforeach()
endforeach()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
