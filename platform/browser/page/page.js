// The page's controls around the program: the touch pad, Share, Fly on from here, Fly again and
// full screen. The program (tavro.js) reads the keys and the choices from its module object:
// every key goes through module.tavroKey(type, key, modifiers), as the keyboard's do; a choice is
// module.tavroChoice (1 share, 2 fly on, 3 fly again), taken at the next poll or while the run
// is held.
"use strict";

const canvas = document.getElementById("screen");
tavroPicture.setUp(canvas);  // ?scale=integer, ?look=crt (picture.js)
const module = { canvas };
const kChoices = { share: 1, flyOn: 2, flyAgain: 3, saveGif: 4 };
// Web servers refuse longer addresses (make serve's answers 414).
const kLongestServedAddress = 64 * 1024;

function state() {
  return canvas.dataset.state;
}

function backToThePicture() {
  canvas.focus({ preventScroll: true });
}

// ---- The touch pad: shown where there is touch; each button a key down and a key up. ----
const touch = matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0 ||
              "ontouchstart" in window;
if (touch) document.body.classList.add("touch");

for (const button of document.querySelectorAll("#pad button[data-key]")) {
  const key = button.dataset.key;
  const release = () => {
    if (!button.classList.contains("held")) return;
    button.classList.remove("held");
    module.tavroKey?.("up", key, 0);
  };
  button.addEventListener("pointerdown", (e) => {
    e.preventDefault();  // no focus, no text selection, no double-tap zoom
    try {
      button.setPointerCapture(e.pointerId);  // the release comes here, wherever the finger goes
    } catch {
      // a pointer the browser does not track: its own release still comes
    }
    button.classList.add("held");
    module.tavroKey?.("down", key, 0);
  });
  button.addEventListener("pointerup", release);
  button.addEventListener("pointercancel", release);
  button.addEventListener("lostpointercapture", release);
  button.addEventListener("contextmenu", (e) => e.preventDefault());
}
// No page zoom or scroll from gestures on the pad or the picture.
for (const element of [document.getElementById("pad"), canvas]) {
  element.addEventListener("touchstart", (e) => e.preventDefault(), { passive: false });
  element.addEventListener("dblclick", (e) => e.preventDefault());
}

// ---- Share: the link of the flight so far, copied where allowed and shown to select. ----
const shareLink = document.getElementById("share-link");
const shareNote = document.getElementById("share-note");
let shareAsked = false;

function addressOf(query) {
  return location.origin + location.pathname + "?" + query;
}

async function showLink(query) {
  const address = addressOf(query);
  shareLink.value = address;
  shareLink.hidden = false;
  shareLink.select();
  const notes = [];
  if (address.length > kLongestServedAddress) {
    notes.push(`This link is ${address.length} bytes, more than 64 kB: many web servers refuse it.`);
  }
  try {
    await navigator.clipboard.writeText(address);
    notes.push("Copied.");
  } catch {
    notes.push("Select the link to copy it.");
  }
  shareNote.textContent = notes.join(" ");
}

module.onTavroLink = (query) => {
  if (shareAsked) {
    shareAsked = false;
    showLink(query);
  }
};

document.getElementById("share").addEventListener("click", () => {
  if (state() === "running" || state() === "playing") {
    // The run is held at its next poll, which offers the link to it.
    shareAsked = true;
    module.tavroChoice = kChoices.share;
  } else if (module.tavroLink !== undefined) {
    showLink(module.tavroLink);
  }
});

function hideLink() {
  shareLink.hidden = true;
  shareNote.textContent = "";
}

// ---- Save GIF: the flight so far, replayed and recorded as tavro-replay --gif records it. ----
module.onTavroGif = (gif, passes, speed) => {
  if (gif.length === 0) {
    shareNote.textContent = "The GIF could not be made.";
    return;
  }
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([gif], { type: "image/gif" }));
  link.download = `tavro-${passes}-passes-at-${speed}.gif`;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
};
document.getElementById("save-gif").addEventListener("click", () => {
  module.tavroChoice = kChoices.saveGif;
  backToThePicture();
});

// ---- Fly on from here, Fly again. ----
document.getElementById("fly-on").addEventListener("click", () => {
  hideLink();
  module.tavroChoice = kChoices.flyOn;
  backToThePicture();
});
document.getElementById("fly-again").addEventListener("click", () => {
  hideLink();
  // The address no longer names the shared flight: a reload flies from the start too.
  const params = new URLSearchParams(location.search);
  params.delete("keys");
  params.delete("passes");
  const query = params.toString();
  history.replaceState(null, "", location.pathname + (query ? "?" + query : ""));
  module.tavroChoice = kChoices.flyAgain;
  backToThePicture();
});

// ---- Full screen: the button, or a double click on the picture; Escape leaves. ----
function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else {
    document.documentElement.requestFullscreen?.({ navigationUI: "hide" }).catch(() => {});
  }
  backToThePicture();
}
document.getElementById("fullscreen").addEventListener("click", toggleFullScreen);
canvas.addEventListener("dblclick", toggleFullScreen);

// ---- Offline: the service worker keeps the site, so that it plays with no network. It is
// registered once the program has shown its first picture, so that keeping the site never
// delays the start. ----
if ("serviceWorker" in navigator) {
  const started = new MutationObserver(() => {
    if (!(Number(canvas.dataset.passes) > 0)) return;
    started.disconnect();
    navigator.serviceWorker.register("sw.js").catch(() => {});  // without it the page still runs
  });
  started.observe(canvas, { attributes: true, attributeFilter: ["data-passes"] });
}

// ---- The program. ----
backToThePicture();
createTavro(module).catch((e) => {
  document.getElementById("status").textContent = "Tavro could not start: " + e;
});
