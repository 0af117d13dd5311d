// Whether "Alt" is held: while it is, nothing snaps. Cleared when the window loses the focus, as
// the key's release then never arrives.
let held = false;
let users = 0;

const down = (event: KeyboardEvent) => {
  if (event.key === 'Alt') held = true;
};
const up = (event: KeyboardEvent) => {
  if (event.key === 'Alt') held = false;
};
const blur = () => {
  held = false;
};

export function altHeld(): boolean {
  return held;
}

/** Follows the key while at least one caller needs it; the returned function stops following. */
export function trackAltKey(): () => void {
  if (users === 0) {
    window.addEventListener('keydown', down);
    window.addEventListener('keyup', up);
    window.addEventListener('blur', blur);
  }
  users += 1;
  return () => {
    users -= 1;
    if (users > 0) return;
    window.removeEventListener('keydown', down);
    window.removeEventListener('keyup', up);
    window.removeEventListener('blur', blur);
    held = false;
  };
}
