// The message of anything thrown: an error's message, else its text. Every
// refusal of the model and the client is an error with a complete message
// for the user, shown as it is.
export const messageOf = (error) => (error && error.message !== undefined ? String(error.message) : String(error));
